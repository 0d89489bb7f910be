// The compiled-in store: its tables, the factory's lookup and the Resource objects it hands out.
#include "Resource.h"
#include "ResourceFactory.h"
#include "ResourceTables.h"
#include "TestSupport.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

std::unique_ptr<const Resource> take(const ResourceFactory& factory, const std::string& name) {
    return std::unique_ptr<const Resource>(factory.createInstance(name));
}

// The table order of the store; the raw images' lengths follow from their sizes.
const struct {
    const char* name;
    std::uint32_t length; // 0: whatever the source file holds
} kTable[] = {
    {"AppIconBMP", 3126},
    {"Earthmap", 2048 * 1024 * 3},
    {"EarthmapBump", 1000 * 500},
    {"FontFallbackArabic", 0},
    {"FontFallbackCJK", 0},
    {"FontFallbackDevanagari", 0},
    {"FontFallbackHebrew", 0},
    {"FontFallbackKorean", 0},
    {"FontSansSerif", 0},
    {"FragmentShader_Pass_Color3", 0},
    {"FragmentShader_Pass_Color4", 0},
    {"FragmentShader_Point", 0},
    {"FragmentShader_Point_Smooth", 0},
    {"FragmentShader_Texture", 0},
    {"FragmentShader_Texture_Smooth", 0},
    {"Logo_ORV", 178 * 115 * 4},
    {"Logo_OCL", 330 * 150 * 4},
    {"VertexShader_Axes", 0},
    {"VertexShader_Gammas", 0},
    {"VertexShader_Geode_Axes", 0},
    {"VertexShader_Pulsars", 0},
    {"VertexShader_Stars", 0},
    {"VertexShader_Supernovae", 0},
    {"VertexShader_Texture", 0},
    {"VertexShader_Texture_Smooth", 0},
};

Bytes fileBytes(const std::string& relative) {
    const std::string text = orvtest::readFile(std::string(ORV_SOURCE_DIR) + "/resources/" + relative);
    return Bytes(text.begin(), text.end());
}

} // namespace

TEST(ResourceTest, KeepsItsOwnCopyOfNameAndBytes) {
    std::string name = "Name";
    Bytes bytes = {1, 2, 3};
    const Resource resource(name, bytes);
    name = "Other";
    bytes[0] = 9;
    EXPECT_EQ(resource.identifier(), "Name");
    EXPECT_EQ(*resource.data(), (Bytes{1, 2, 3}));
    EXPECT_EQ(resource.data(), resource.data());
}

TEST(ResourceTest, TextHasOneCharacterPerByteIncludingZeros) {
    const Resource resource("Mixed", Bytes{'a', 0, 0xff, '\n'});
    const std::string text = resource.std_string();
    ASSERT_EQ(text.size(), 4u);
    EXPECT_EQ(text, std::string("a\0\xff\n", 4));
    const Resource empty("Empty", Bytes{});
    EXPECT_TRUE(empty.data()->empty());
    EXPECT_EQ(empty.std_string(), "");
}

TEST(ResourceFactoryTest, TablesListTheResourcesInOrder) {
    const std::uint32_t count = sizeof kTable / sizeof kTable[0];
    ASSERT_EQ(c_ResourceIndex[0][0], count);
    EXPECT_EQ(c_ResourceIndex[0][1], 0u);
    for(std::uint32_t i = 0; i < count; ++i) {
        EXPECT_STREQ(c_ResourceIdentifiers[i], kTable[i].name) << "row " << i;
        if(kTable[i].length != 0) {
            EXPECT_EQ(c_ResourceIndex[i + 1][1], kTable[i].length) << kTable[i].name;
        }
    }
    // The first offsets are fixed by the image sizes alone.
    EXPECT_EQ(c_ResourceIndex[2][0], 3126u);
    EXPECT_EQ(c_ResourceIndex[3][0], 6294582u);
    EXPECT_EQ(c_ResourceIndex[4][0], 6794582u);
}

TEST(ResourceFactoryTest, IndexRowsDescribeTheStorageBackToBack) {
    const std::uint32_t count = c_ResourceIndex[0][0];
    ASSERT_GT(count, 0u);
    EXPECT_EQ(c_ResourceIndex[0][1], 0u);
    std::uint32_t offset = 0;
    for(std::uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(c_ResourceIndex[i + 1][0], offset) << c_ResourceIdentifiers[i];
        offset += c_ResourceIndex[i + 1][1];
    }
}

TEST(ResourceFactoryTest, EveryIndexedResourceComesOutWithItsBytes) {
    const ResourceFactory factory;
    for(std::uint32_t i = 0; i < c_ResourceIndex[0][0]; ++i) {
        const auto resource = take(factory, c_ResourceIdentifiers[i]);
        ASSERT_NE(resource, nullptr) << c_ResourceIdentifiers[i];
        const unsigned char* begin = c_ResourceStorage + c_ResourceIndex[i + 1][0];
        EXPECT_EQ(*resource->data(), Bytes(begin, begin + c_ResourceIndex[i + 1][1])) << c_ResourceIdentifiers[i];
        EXPECT_FALSE(resource->data()->empty()) << c_ResourceIdentifiers[i];
    }
}

// Nothing is copied ahead: each resource is made when asked for, and taking it again (from the
// same factory, from another, or after the first copy is gone) gives the same bytes, which the
// store view shows in place.
TEST(ResourceFactoryTest, AResourceTakenTwiceGivesTheSameBytes) {
    const ResourceFactory factory;
    for(std::uint32_t i = 0; i < c_ResourceIndex[0][0]; ++i) {
        const std::string name = c_ResourceIdentifiers[i];
        const auto first = take(factory, name);
        const auto second = take(factory, name);
        ASSERT_NE(first, nullptr) << name;
        ASSERT_NE(second, nullptr) << name;
        EXPECT_NE(first->data(), second->data()) << name << ": each caller owns its copy";
        EXPECT_EQ(*first->data(), *second->data()) << name;
        EXPECT_EQ(*take(ResourceFactory(), name)->data(), *first->data()) << name;

        const unsigned char* data = nullptr;
        std::size_t size = 0;
        ASSERT_TRUE(ResourceFactory::storeBytes(name, data, size)) << name;
        EXPECT_EQ(data, c_ResourceStorage + c_ResourceIndex[i + 1][0]) << name << ": the store itself";
        EXPECT_EQ(Bytes(data, data + size), *first->data()) << name;
        // Pages dropped from the resident memory come back with the same bytes.
        ResourceFactory::releaseStorePages(name);
        EXPECT_EQ(Bytes(data, data + size), *first->data()) << name << " after its pages were released";
        EXPECT_EQ(*take(factory, name)->data(), *first->data()) << name << " after its pages were released";
    }
    const unsigned char* data = nullptr;
    std::size_t size = 7;
    EXPECT_FALSE(ResourceFactory::storeBytes("earthmap", data, size));
    EXPECT_FALSE(ResourceFactory::storeBytes("", data, size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 7u);
}

TEST(ResourceFactoryTest, FontIsTheCommittedTrueTypeFile) {
    const ResourceFactory factory;
    const auto font = take(factory, "FontSansSerif");
    ASSERT_NE(font, nullptr);
    ASSERT_GE(font->data()->size(), 4u);
    EXPECT_EQ(Bytes(font->data()->begin(), font->data()->begin() + 4), (Bytes{0, 1, 0, 0}));
    EXPECT_EQ(font->data()->size(), 410712u);
    EXPECT_EQ(*font->data(), fileBytes("fonts/LiberationSans-Regular.ttf"));
}

TEST(ResourceFactoryTest, ShaderTextIsTheWholeSourceFile) {
    const ResourceFactory factory;
    const auto stars = take(factory, "VertexShader_Stars");
    ASSERT_NE(stars, nullptr);
    const std::string text = stars->std_string();
    EXPECT_EQ(text.rfind("#version 330", 0), 0u);
    EXPECT_EQ(text.size(), stars->data()->size());
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(*stars->data(), fileBytes("shaders/VertexShader_Sky.glsl"));
}

TEST(ResourceFactoryTest, TheFiveSkyVertexShadersAreOneText) {
    const ResourceFactory factory;
    const auto stars = take(factory, "VertexShader_Stars");
    ASSERT_NE(stars, nullptr);
    for(const char* name :
        {"VertexShader_Pulsars", "VertexShader_Supernovae", "VertexShader_Gammas", "VertexShader_Axes"}) {
        const auto other = take(factory, name);
        ASSERT_NE(other, nullptr) << name;
        EXPECT_EQ(other->std_string(), stars->std_string()) << name;
    }
    const auto geode = take(factory, "VertexShader_Geode_Axes");
    ASSERT_NE(geode, nullptr);
    EXPECT_NE(geode->std_string(), stars->std_string());
}

TEST(ResourceFactoryTest, NamesAreMatchedExactly) {
    const ResourceFactory factory;
    ASSERT_NE(take(factory, "FontSansSerif"), nullptr);
    for(const std::string& name :
        {std::string("fontsansserif"), std::string("FONTSANSSERIF"), std::string("FontSansSerif "),
         std::string(" FontSansSerif"), std::string("FontSansSeri"), std::string("FontSansSerif\0", 14),
         std::string(""), std::string("vertexShader_Stars")}) {
        EXPECT_EQ(take(factory, name), nullptr) << '"' << name << '"';
    }
}

TEST(ResourceFactoryTest, EachCallMakesANewObjectThatOutlivesTheFactory) {
    std::unique_ptr<const Resource> first;
    std::unique_ptr<const Resource> second;
    {
        const ResourceFactory factory;
        first = take(factory, "FragmentShader_Texture");
        second = take(factory, "FragmentShader_Texture");
    }
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(first->data(), second->data());
    EXPECT_EQ(*first->data(), *second->data());
    EXPECT_EQ(first->identifier(), "FragmentShader_Texture");
    EXPECT_EQ(first->std_string(), second->std_string());
}

// Not a pass/fail limit: prints what one factory (a full copy of the store) costs here.
TEST(ResourceFactoryBenchmark, ConstructionCopiesTheStoreOnce) {
    std::uint64_t total = 0;
    for(std::uint32_t i = 0; i < c_ResourceIndex[0][0]; ++i) {
        total += c_ResourceIndex[i + 1][1];
    }
    const int rounds = 20;
    double best = 1e9;
    double first = 0.0;
    double sum = 0.0;
    std::size_t held = 0;
    for(int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const ResourceFactory factory;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, ms);
        first = round == 0 ? ms : first;
        sum += ms;
        const auto font = take(factory, "FontSansSerif");
        held = font ? font->data()->size() : 0;
    }
    std::cout << "ResourceFactory construction: " << total << " bytes, first " << first << " ms, best " << best
              << " ms, mean " << sum / rounds << " ms over " << rounds << " rounds\n";
    EXPECT_EQ(held, 410712u);
}

namespace {

class ResourceImageTest : public ::testing::Test {
protected:
    const Bytes& bytes(const char* name) {
        m_resource = take(m_factory, name);
        if(!m_resource) {
            ADD_FAILURE() << name << " missing";
            static const Bytes none;
            return none;
        }
        return *m_resource->data();
    }

    ResourceFactory m_factory;
    std::unique_ptr<const Resource> m_resource;
};

// The colour map: 2048 x 1024 RGB, first row at the south pole, column 0 at longitude 180.
struct Earthmap {
    static constexpr int WIDTH = 2048;
    static constexpr int HEIGHT = 1024;
    const Bytes& data;
    const unsigned char* at(double latitude, double east) const {
        const int row = std::min(HEIGHT - 1, static_cast<int>((latitude + 90.0) / 180.0 * HEIGHT));
        const int column = static_cast<int>(std::fmod(east + 540.0, 360.0) / 360.0 * WIDTH);
        return &data[(static_cast<std::size_t>(row) * WIDTH + column) * 3];
    }
    double rowMean(int row) const {
        double sum = 0.0;
        for(int i = 0; i < WIDTH * 3; ++i) {
            sum += data[static_cast<std::size_t>(row) * WIDTH * 3 + i];
        }
        return sum / (WIDTH * 3);
    }
};

// The relief: 1000 x 500 bytes, first row at the north pole, column 0 at longitude 180.
struct Bump {
    static constexpr int WIDTH = 1000;
    static constexpr int HEIGHT = 500;
    const Bytes& data;
    int at(double latitude, double east) const {
        const int row = std::min(HEIGHT - 1, static_cast<int>((90.0 - latitude) / 180.0 * HEIGHT));
        const int column = static_cast<int>(std::fmod(east + 540.0, 360.0) / 360.0 * WIDTH);
        return data[static_cast<std::size_t>(row) * WIDTH + column];
    }
};

// Pixels of a BGRA image (bottom row first) whose alpha is above half, in one stored row.
int opaqueInRow(const Bytes& data, int width, int row) {
    int count = 0;
    for(int x = 0; x < width; ++x) {
        count += data[(static_cast<std::size_t>(row) * width + x) * 4 + 3] > 128 ? 1 : 0;
    }
    return count;
}

void expectNear(const unsigned char* pixel, std::initializer_list<int> expected, const char* what) {
    int i = 0;
    for(int value : expected) {
        EXPECT_NEAR(pixel[i], value, 12) << what << " byte " << i;
        ++i;
    }
}

} // namespace

TEST_F(ResourceImageTest, IconIsA32By32TwentyFourBitBmp) {
    const Bytes& icon = bytes("AppIconBMP");
    ASSERT_EQ(icon.size(), 3126u);
    EXPECT_EQ(icon[0], 'B');
    EXPECT_EQ(icon[1], 'M');
    auto le32 = [&icon](int at) {
        return static_cast<std::uint32_t>(icon[at] | icon[at + 1] << 8 | icon[at + 2] << 16 | icon[at + 3] << 24);
    };
    EXPECT_EQ(le32(2), 3126u); // file size
    EXPECT_EQ(le32(10), 54u);  // pixel data offset
    EXPECT_EQ(le32(18), 32u);  // width
    EXPECT_EQ(le32(22), 32u);  // height (positive: rows bottom up)
    EXPECT_EQ(icon[28], 24);   // bits per pixel
    EXPECT_EQ(le32(30), 0u);   // no compression
}

TEST_F(ResourceImageTest, IconDecodesWithStarsAboveTheGlobe) {
    const Bytes& icon = bytes("AppIconBMP");
    SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(icon.data(), static_cast<int>(icon.size())), 1);
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    EXPECT_EQ(surface->w, 32);
    EXPECT_EQ(surface->h, 32);
    auto pixel = [surface](int x, int y) { // y counted from the top of the picture
        return static_cast<const unsigned char*>(surface->pixels) + y * surface->pitch + x * 3;
    };
    // A night sky that darkens downwards, a bright star near the top left, an ocean-blue globe.
    EXPECT_GT(pixel(1, 1)[2], pixel(1, 30)[2] + 30);
    EXPECT_GT(pixel(4, 3)[0], 150);
    EXPECT_GT(pixel(4, 3)[2], 150);
    EXPECT_GT(pixel(20, 22)[2], 150);
    EXPECT_GT(pixel(20, 22)[2], pixel(20, 22)[0] + 100);
    SDL_FreeSurface(surface);
}

TEST_F(ResourceImageTest, EarthmapHasTheSouthPoleRowFirstAndLongitude180AtColumnZero) {
    const Bytes& data = bytes("Earthmap");
    ASSERT_EQ(data.size(), 6291456u);
    const Earthmap map{data};
    // Antarctic ice fills the first row; the Arctic Ocean the last.
    EXPECT_GT(map.rowMean(0), 230.0);
    EXPECT_LT(map.rowMean(Earthmap::HEIGHT - 1), 80.0);
    // The Sahara is sand: flipped it would be the South Atlantic, shifted the Pacific.
    const unsigned char* sahara = map.at(23.0, 10.0);
    EXPECT_GT(sahara[0], 150);
    EXPECT_GT(sahara[0], sahara[2] + 40);
    for(const auto& sea : {std::make_pair(0.0, -150.0), std::make_pair(-23.0, 10.0), std::make_pair(23.0, -170.0)}) {
        const unsigned char* ocean = map.at(sea.first, sea.second);
        EXPECT_LT(ocean[0], 40) << sea.first << ", " << sea.second;
        EXPECT_GT(ocean[2], ocean[0]) << sea.first << ", " << sea.second;
    }
    // Greenland's ice sheet, at 75 N and 40 W.
    EXPECT_GT(map.at(75.0, -40.0)[0], 220);
    EXPECT_GT(map.at(75.0, -40.0)[2], 220);
}

TEST_F(ResourceImageTest, ReliefHasTheNorthPoleRowFirstAndTheHimalayaHighest) {
    const Bytes& data = bytes("EarthmapBump");
    ASSERT_EQ(data.size(), 500000u);
    const Bump bump{data};
    // The north pole lies in the sea; the south pole on the Antarctic plateau.
    for(int column = 0; column < Bump::WIDTH; column += 50) {
        EXPECT_EQ(data[column], 0) << column;
        EXPECT_GT(data[static_cast<std::size_t>(Bump::HEIGHT - 1) * Bump::WIDTH + column], 60) << column;
    }
    // Oceans are 0; the Amazon basin barely rises; Tibet, the Andes and Antarctica stand high.
    EXPECT_EQ(bump.at(0.0, -150.0), 0);
    EXPECT_EQ(bump.at(30.0, -40.0), 0);
    EXPECT_EQ(bump.at(-32.0, 88.0), 0);  // where Tibet would be if the map were flipped
    EXPECT_LT(bump.at(32.0, -92.0), 20); // where Tibet would be if the map were shifted by 180 degrees
    EXPECT_LT(bump.at(-3.0, -60.0), 10);
    EXPECT_GT(bump.at(32.0, 88.0), 180);
    EXPECT_GT(bump.at(-22.0, -67.0), 150);
    EXPECT_GT(bump.at(-80.0, 0.0), 60);
    // The highest value is near 255 and lies in the Himalaya.
    const auto highest = std::max_element(data.begin(), data.end());
    EXPECT_GE(*highest, 250);
    const std::size_t index = static_cast<std::size_t>(highest - data.begin());
    const double latitude = 90.0 - (static_cast<double>(index / Bump::WIDTH) + 0.5) * 0.36;
    const double east = (static_cast<double>(index % Bump::WIDTH) + 0.5) * 0.36 - 180.0;
    EXPECT_GT(latitude, 25.0);
    EXPECT_LT(latitude, 40.0);
    EXPECT_GT(east, 70.0);
    EXPECT_LT(east, 100.0);
    // Most of the Earth is sea.
    const auto sea = std::count(data.begin(), data.end(), 0);
    EXPECT_GT(sea, 500000 * 55 / 100);
    EXPECT_LT(sea, 500000 * 80 / 100);
}

TEST_F(ResourceImageTest, ProjectLogoIsBgraBottomRowFirstOnTransparency) {
    const int width = 178;
    const int height = 115;
    const Bytes& logo = bytes("Logo_ORV");
    ASSERT_EQ(logo.size(), static_cast<std::size_t>(width * height * 4));
    for(const int row : {0, height - 1}) {
        for(const int x : {0, width - 1}) {
            EXPECT_EQ(logo[(static_cast<std::size_t>(row) * width + x) * 4 + 3], 0) << x << ", " << row;
        }
    }
    // The gold bar runs along the bottom of the picture, so near the start of the data:
    // blue, green, red = 0x6a, 0xd3, 0xff.
    EXPECT_GT(opaqueInRow(logo, width, 9), 100);
    EXPECT_LT(opaqueInRow(logo, width, height - 1 - 9), 20);
    expectNear(&logo[(9u * width + width / 2) * 4], {0x6a, 0xd3, 0xff, 255}, "bar");
    // The white word "Orvanta" above the bar.
    int white = 0;
    for(int row = 25; row <= 47; ++row) {
        for(int x = 0; x < width; ++x) {
            const unsigned char* p = &logo[(static_cast<std::size_t>(row) * width + x) * 4];
            white += (p[3] > 200 && p[0] > 200 && p[1] > 200 && p[2] > 200) ? 1 : 0;
        }
    }
    EXPECT_GT(white, 400);
}

TEST_F(ResourceImageTest, OpenCLBadgeIsBgraBottomRowFirstWithTransparentCorners) {
    const int width = 330;
    const int height = 150;
    const Bytes& logo = bytes("Logo_OCL");
    ASSERT_EQ(logo.size(), static_cast<std::size_t>(width * height * 4));
    for(const int row : {0, 1, height - 2, height - 1}) {
        for(const int x : {0, 1, width - 2, width - 1}) {
            EXPECT_EQ(logo[(static_cast<std::size_t>(row) * width + x) * 4 + 3], 0) << x << ", " << row;
        }
    }
    // The blue bar lies under the word, in the lower part of the picture:
    // blue, green, red = 0xff, 0xc4, 0x7c.
    EXPECT_GT(opaqueInRow(logo, width, 27), 200);
    EXPECT_LT(opaqueInRow(logo, width, height - 1 - 27), 20);
    expectNear(&logo[(27u * width + width / 2) * 4], {0xff, 0xc4, 0x7c, 255}, "bar");
    // The lettering is opaque and the space around it transparent.
    EXPECT_GT(opaqueInRow(logo, width, 80), 60);
    EXPECT_LT(opaqueInRow(logo, width, 80), width / 2);
    EXPECT_EQ(logo[(80u * width + 3) * 4 + 3], 0);
}
