// The compiled-in store: its tables, the factory's lookup and the Resource objects it hands out.
#include "Resource.h"
#include "ResourceFactory.h"
#include "ResourceTables.h"
#include "TestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

std::unique_ptr<const Resource> take(const ResourceFactory& factory, const std::string& name) {
    return std::unique_ptr<const Resource>(factory.createInstance(name));
}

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

TEST(ResourceFactoryTest, IndexRowsDescribeTheStorageBackToBack) {
    const std::uint32_t count = c_ResourceIndex[0][0];
    ASSERT_GT(count, 0u);
    EXPECT_EQ(c_ResourceIndex[0][1], 0u);
    std::uint32_t offset = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(c_ResourceIndex[i + 1][0], offset) << c_ResourceIdentifiers[i];
        offset += c_ResourceIndex[i + 1][1];
    }
}

TEST(ResourceFactoryTest, EveryIndexedResourceComesOutWithItsBytes) {
    const ResourceFactory factory;
    for (std::uint32_t i = 0; i < c_ResourceIndex[0][0]; ++i) {
        const auto resource = take(factory, c_ResourceIdentifiers[i]);
        ASSERT_NE(resource, nullptr) << c_ResourceIdentifiers[i];
        const unsigned char* begin = c_ResourceStorage + c_ResourceIndex[i + 1][0];
        EXPECT_EQ(*resource->data(), Bytes(begin, begin + c_ResourceIndex[i + 1][1])) << c_ResourceIdentifiers[i];
        EXPECT_FALSE(resource->data()->empty()) << c_ResourceIdentifiers[i];
    }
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
    for (const char* name : {"VertexShader_Pulsars", "VertexShader_Supernovae", "VertexShader_Gammas",
                             "VertexShader_Axes"}) {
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
    for (const std::string& name : {std::string("fontsansserif"), std::string("FONTSANSSERIF"),
                                    std::string("FontSansSerif "), std::string(" FontSansSerif"),
                                    std::string("FontSansSeri"), std::string("FontSansSerif\0", 14),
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
    for (std::uint32_t i = 0; i < c_ResourceIndex[0][0]; ++i) {
        total += c_ResourceIndex[i + 1][1];
    }
    const int rounds = 20;
    double best = 1e9;
    double sum = 0.0;
    std::size_t held = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const ResourceFactory factory;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, ms);
        sum += ms;
        const auto font = take(factory, "FontSansSerif");
        held = font ? font->data()->size() : 0;
    }
    std::cout << "ResourceFactory construction: " << total << " bytes, best " << best << " ms, mean "
              << sum / rounds << " ms over " << rounds << " rounds\n";
    EXPECT_EQ(held, 410712u);
}
