// The build-time generator of the resource store, run for real on small manifests of its own:
// table layout, texel conversions and row orders, escaping, and the inputs it must refuse.
#include "TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The tests start the generator as a separate process from the build tree, so it must be built
// before they run.
const std::string kGenerator = std::string(ORV_BINARY_DIR) + "/resources/orv_resource_generator";

// Writes the most significant byte first, the order PNG uses for lengths, sizes and checksums: 2
// becomes 00 00 00 02.
void put32(std::string& out, std::uint32_t value) {
    for(int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xff));
    }
}

// Bitwise CRC-32 as PNG chunks carry it. The cast to unsigned char stops bytes from 0x80 up from
// being sign-extended into the upper bits. Subtracting the low bit from zero gives a mask of all
// ones or all zeros, so the polynomial is mixed in without a branch.
std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xffffffffu;
    for(const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for(int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// A minimal 8-bit PNG (colour type 0 grey, 2 RGB, 6 RGBA) with one stored deflate block:
// `rows` are the picture rows from the top, already in the file's channel order.
std::string png(int width, int colourType, const std::vector<Bytes>& rows) {
    std::string raw;
    for(const Bytes& row : rows) {
        raw.push_back('\0'); // filter: none
        raw.append(row.begin(), row.end());
    }
    // Adler-32 of the uncompressed bytes, filter bytes included. For rows {1, 2} and {3, 4} the
    // input is 0 1 2 0 3 4, which ends with a = 11 and b = 29.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for(const char c : raw) {
        a = (a + static_cast<unsigned char>(c)) % 65521u;
        b = (b + a) % 65521u;
    }
    std::string zlib = "\x78\x01";
    // Marks the single block as both final and stored, so the bytes follow uncompressed.
    zlib.push_back('\x01');
    // The block length goes low byte first, unlike put32, and is followed by its complement: six
    // bytes give 06 00 f9 ff. The field has 16 bits, so the pictures must stay below 64 KiB.
    zlib.push_back(static_cast<char>(raw.size() & 0xff));
    zlib.push_back(static_cast<char>(raw.size() >> 8));
    zlib.push_back(static_cast<char>(~raw.size() & 0xff));
    zlib.push_back(static_cast<char>((~raw.size() >> 8) & 0xff));
    zlib += raw;
    put32(zlib, (b << 16) | a);

    auto chunk = [](const std::string& type, const std::string& payload) {
        std::string out;
        put32(out, static_cast<std::uint32_t>(payload.size()));
        out += type + payload;
        // The checksum covers type and payload but not the length in front of them.
        put32(out, crc32(type + payload));
        return out;
    };
    std::string header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(rows.size()));
    // Bit depth, colour type, then compression, filter and interlace methods. The brace list keeps
    // the zero bytes, where a plain string literal would end at the first one.
    header += std::string{'\x08', static_cast<char>(colourType), '\0', '\0', '\0'};
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", "");
}

struct Generated {
    std::vector<std::string> names;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> index; // row 0 first
    std::string declaredSize;
    Bytes storage;
};

// Reads the tables back out of the generated source text.
Generated parse(const std::string& source) {
    Generated result;
    const auto lines = orvtest::splitLines(source);
    enum { NONE, NAMES, INDEX, STORAGE } part = NONE;
    for(const std::string& line : lines) {
        if(line.rfind("const char* const c_ResourceIdentifiers[", 0) == 0) {
            part = NAMES;
        } else if(line.rfind("const std::uint32_t c_ResourceIndex[", 0) == 0) {
            part = INDEX;
        } else if(line.rfind("const unsigned char c_ResourceStorage[", 0) == 0) {
            part = STORAGE;
            const auto open = line.find('[');
            result.declaredSize = line.substr(open + 1, line.find(']') - open - 1);
        } else if(line == "};") {
            part = NONE;
        } else if(part == NAMES && line.rfind("    \"", 0) == 0) {
            // Skips the indent and opening quote, five characters, and stops at the last quote,
            // which leaves out a trailing comma.
            result.names.push_back(line.substr(5, line.rfind('"') - 5));
        } else if(part == INDEX && line.rfind("    {", 0) == 0) {
            const auto comma = line.find(',');
            // In "    {14, 4}," the comma is at 7, so the first number is the two characters from
            // 5. The second starts after the comma and space, and stoull stops at the brace.
            result.index.emplace_back(std::stoull(line.substr(5, comma - 5)), std::stoull(line.substr(comma + 2)));
        } else if(part == STORAGE && line.rfind("    \"", 0) == 0) {
            // Six characters go: the indent and both quotes. The closing quote must be the last
            // character of the line.
            const std::string body = line.substr(5, line.size() - 6);
            for(std::size_t i = 0; i < body.size(); ++i) {
                if(body[i] == '\\') {
                    result.storage.push_back(static_cast<unsigned char>(std::stoi(body.substr(i + 1, 3), nullptr, 8)));
                    // An escape is a backslash and exactly three octal digits. This skips the
                    // digits and the loop's own step skips the backslash.
                    i += 3;
                } else {
                    // A bare quote would end the literal early, and bare question marks could form
                    // a trigraph, so both must arrive escaped.
                    EXPECT_NE(body[i], '"');
                    EXPECT_NE(body[i], '?');
                    result.storage.push_back(static_cast<unsigned char>(body[i]));
                }
            }
        }
    }
    return result;
}

class ResourceGeneratorTest : public ::testing::Test {
protected:
    // Replaces the manifest on each call, while the output path stays the same, so runs within one
    // test see what earlier ones left behind.
    orvtest::ProcessResult run(const std::string& manifest) {
        orvtest::writeFile(m_dir.file("manifest.txt"), manifest);
        return orvtest::runProcess({kGenerator, m_dir.file("manifest.txt"), m_dir.path(), output()}, m_dir.path());
    }
    std::string output() const { return m_dir.file("resources.cpp"); }
    void write(const std::string& name, const std::string& content) { orvtest::writeFile(m_dir.file(name), content); }

    orvtest::ScratchDir m_dir;
};

} // namespace

TEST_F(ResourceGeneratorTest, WritesTheTablesInManifestOrderWithConvertedTexels) {
    // The explicit length keeps the bytes after the embedded zero. The literal is split before the
    // 7 because a hex escape would otherwise take it as another digit.
    const std::string text(
        "a\"b\\c?\?=d\0\n\x7f\xff"
        "7",
        14);
    write("text.bin", text);
    // Grey 2 x 2: top row 1 2, bottom row 3 4.
    write("grey.png", png(2, 0, {{1, 2}, {3, 4}}));
    // RGB 1 x 2: top red-ish, bottom blue-ish.
    write("rgb.png", png(1, 2, {{10, 20, 30}, {40, 50, 60}}));
    // RGBA 2 x 1 (one row, so the order of the channels is what shows).
    write("rgba.png", png(2, 6, {{1, 2, 3, 4, 5, 6, 7, 8}}));
    const auto result =
        run("# a comment line\n"
            "\n"
            "Text   bytes               text.bin\n"
            "   # an indented comment\n"
            "GreyDown gray/2x2/top-down  grey.png\n"
            "GreyUp gray/2x2/bottom-up   grey.png\n"
            "Rgb    rgb/1x2/bottom-up    rgb.png\n"
            "Bgra   bgra/2x1/top-down    rgba.png\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Generated tables = parse(orvtest::readFile(output()));
    EXPECT_EQ(tables.names, (std::vector<std::string>{"Text", "GreyDown", "GreyUp", "Rgb", "Bgra"}));
    using Row = std::pair<std::uint64_t, std::uint64_t>;
    // Row 0 holds the number of resources; the others hold offset and size, each offset being the
    // previous one plus its size, such as 14 + 4 = 18.
    EXPECT_EQ(tables.index, (std::vector<Row>{{5, 0}, {0, 14}, {14, 4}, {18, 4}, {22, 6}, {28, 8}}));
    Bytes expected(text.begin(), text.end());
    // Bottom-up reverses the rows but not the bytes within them, and bgra swaps the first and
    // third byte of each pixel. The three-byte RGB rows follow each other without padding.
    for(const Bytes& part :
        {Bytes{1, 2, 3, 4}, Bytes{3, 4, 1, 2}, Bytes{40, 50, 60, 10, 20, 30}, Bytes{3, 2, 1, 4, 7, 6, 5, 8}}) {
        expected.insert(expected.end(), part.begin(), part.end());
    }
    EXPECT_EQ(tables.storage, expected);
    // Room for the literal's closing zero, which belongs to no resource.
    EXPECT_EQ(tables.declaredSize, "37");
}

TEST_F(ResourceGeneratorTest, RefusesInputsThatWouldGiveAWrongStore) {
    write("grey.png", png(2, 0, {{1, 2}, {3, 4}}));
    write("rgb.png", png(1, 2, {{1, 2, 3}}));
    write("rgba.png", png(1, 6, {{1, 2, 3, 4}}));
    // 40 bytes hold the signature (8), the whole IHDR chunk (25) and the first 7 of IDAT. The size
    // still reads as 2x2, so the refusal has to come from the missing pixel data.
    write("broken.png", png(2, 0, {{1, 2}, {3, 4}}).substr(0, 40));
    write("plain.txt", "x");
    const struct {
        const char* manifest;
        const char* message;
    } cases[] = {
        {"A bytes plain.txt\nB gray/2x3/top-down grey.png\n", "manifest.txt:2: B: "},
        {"B gray/3x2/top-down grey.png\n", "2x2 pixels, expected 3x2"},
        {"B gray/1x1/top-down rgb.png\n", "does not hold 8-bit gray pixels"},
        {"B rgb/1x1/top-down rgba.png\n", "does not hold 8-bit rgb pixels"},
        {"B bgra/1x1/top-down rgb.png\n", "does not hold 8-bit bgra pixels"},
        {"B bgra/1x1/sideways rgba.png\n", "bad row order"},
        {"B cmyk/1x1/top-down rgba.png\n", "bad pixel format"},
        {"B gray/0x2/top-down grey.png\n", "bad image size"},
        {"B gray/2x2x/top-down grey.png\n", "bad image size"},
        {"B gray/2x2/top-down broken.png\n", "manifest.txt:1: B: "},
        {"A bytes missing.txt\n", "cannot open"},
        {"A bytes plain.txt\nA bytes plain.txt\n", "manifest.txt:2: identifier A listed twice"},
        {"A bytes\n", "manifest.txt:1: expected IDENTIFIER CONVERSION PATH"},
        {"A bytes plain.txt more\n", "manifest.txt:1: expected IDENTIFIER CONVERSION PATH"},
        {"A\"B bytes plain.txt\n", "identifier may hold only"},
        {"# nothing\n", "lists no resource"},
    };
    for(const auto& c : cases) {
        SCOPED_TRACE(c.manifest);
        const auto result = run(c.manifest);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Holds across the loop because no case succeeds: one accepted manifest would leave an
        // output that also fails the later cases.
        EXPECT_FALSE(orvtest::fileExists(output()));
        EXPECT_FALSE(orvtest::fileExists(output() + ".tmp"));
    }
}

TEST_F(ResourceGeneratorTest, AFailedRunLeavesTheEarlierOutputAsItWas) {
    write("plain.txt", "x");
    // The good run must succeed first, or there would be no earlier output to compare with.
    ASSERT_EQ(run("A bytes plain.txt\n").exitCode, 0);
    const std::string before = orvtest::readFile(output());
    EXPECT_EQ(run("A bytes gone.txt\n").exitCode, 1);
    EXPECT_EQ(orvtest::readFile(output()), before);
}
