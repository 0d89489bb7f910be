// Build-time generator of the compiled-in resource store: reads the resource manifest, takes
// each listed file as it is or decodes a PNG image into the raw texel layout that the program
// uploads, and writes resources.cpp with the name, index and storage tables.
//
// Usage: orv_resource_generator MANIFEST SOURCE_DIR OUTPUT
//
// Manifest lines (blank lines and lines starting with '#' are ignored):
//   IDENTIFIER  CONVERSION  PATH
// PATH is relative to SOURCE_DIR. CONVERSION is "bytes" (the file as it is) or
// "FORMAT/WIDTHxHEIGHT/ORDER" for a PNG image, with FORMAT "gray" (1 byte per texel), "rgb"
// (red, green, blue), or "bgra" (blue, green, red, alpha), and ORDER "top-down" (first row of
// the picture first) or "bottom-up" (last row first). The image must have exactly that size and
// the PNG must already hold that kind of pixel (no colour or alpha is invented or dropped).
//
// The storage is written as string-literal chunks, which compilers read far faster than
// millions of numeric initialisers.

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string identifier;
    std::string conversion;
    std::string path;
    int line = 0;
};

[[noreturn]] void fail(const std::string& text) { throw std::runtime_error(text); }

std::vector<unsigned char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if(!in) {
        fail("cannot open " + path);
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if(in.bad()) {
        fail("cannot read " + path);
    }
    return bytes;
}

bool validIdentifier(const std::string& name) {
    if(name.empty()) {
        return false;
    }
    for(const char c : name) {
        if(!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
            return false;
        }
    }
    return true;
}

std::vector<Entry> readManifest(const std::string& path) {
    std::ifstream in(path);
    if(!in) {
        fail("cannot open manifest " + path);
    }
    std::vector<Entry> entries;
    std::set<std::string> names;
    std::string text;
    int number = 0;
    while(std::getline(in, text)) {
        ++number;
        std::istringstream fields(text);
        Entry entry;
        entry.line = number;
        if(!(fields >> entry.identifier) || entry.identifier[0] == '#') {
            continue;
        }
        std::string extra;
        if(!(fields >> entry.conversion >> entry.path) || (fields >> extra)) {
            fail(path + ":" + std::to_string(number) + ": expected IDENTIFIER CONVERSION PATH");
        }
        if(!validIdentifier(entry.identifier)) {
            fail(path + ":" + std::to_string(number) + ": identifier may hold only letters, digits and '_'");
        }
        // The lookup is by name: a second entry of the same name could never be reached.
        if(!names.insert(entry.identifier).second) {
            fail(path + ":" + std::to_string(number) + ": identifier " + entry.identifier + " listed twice");
        }
        entries.push_back(entry);
    }
    if(entries.empty()) {
        fail("manifest " + path + " lists no resource");
    }
    return entries;
}

struct ImageLayout {
    std::string format;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool bottomUp = false;
};

ImageLayout parseConversion(const std::string& conversion) {
    ImageLayout layout;
    const auto slash1 = conversion.find('/');
    const auto slash2 = conversion.find('/', slash1 == std::string::npos ? slash1 : slash1 + 1);
    if(slash1 == std::string::npos || slash2 == std::string::npos) {
        fail("unknown conversion " + conversion);
    }
    layout.format = conversion.substr(0, slash1);
    const std::string size = conversion.substr(slash1 + 1, slash2 - slash1 - 1);
    const std::string order = conversion.substr(slash2 + 1);
    unsigned long width = 0;
    unsigned long height = 0;
    char x = 0;
    char tail = 0;
    if(std::sscanf(size.c_str(), "%lu%c%lu%c", &width, &x, &height, &tail) != 3 || x != 'x' || width == 0 ||
       height == 0) {
        fail("bad image size in conversion " + conversion);
    }
    layout.width = static_cast<png_uint_32>(width);
    layout.height = static_cast<png_uint_32>(height);
    if(order == "bottom-up") {
        layout.bottomUp = true;
    } else if(order != "top-down") {
        fail("bad row order in conversion " + conversion);
    }
    if(layout.format != "gray" && layout.format != "rgb" && layout.format != "bgra") {
        fail("bad pixel format in conversion " + conversion);
    }
    return layout;
}

std::vector<unsigned char> decodePng(const std::string& path, const ImageLayout& layout) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if(!png_image_begin_read_from_file(&image, path.c_str())) {
        fail(path + ": " + image.message);
    }
    const bool color = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    const bool linear = (image.format & PNG_FORMAT_FLAG_LINEAR) != 0;
    png_uint_32 format = 0;
    bool matches = !linear;
    if(layout.format == "gray") {
        format = PNG_FORMAT_GRAY;
        matches = matches && !color && !alpha;
    } else if(layout.format == "rgb") {
        format = PNG_FORMAT_RGB;
        matches = matches && color && !alpha;
    } else {
        format = PNG_FORMAT_BGRA;
        matches = matches && color && alpha;
    }
    std::ostringstream problem;
    if(!matches) {
        problem << path << ": the PNG does not hold 8-bit " << layout.format << " pixels";
    } else if(image.width != layout.width || image.height != layout.height) {
        problem << path << ": " << image.width << "x" << image.height << " pixels, expected " << layout.width << "x"
                << layout.height;
    }
    if(!problem.str().empty()) {
        png_image_free(&image);
        fail(problem.str());
    }
    image.format = format;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    const png_int_32 stride = static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    // A negative stride makes libpng store the last picture row first.
    if(!png_image_finish_read(&image, nullptr, pixels.data(), layout.bottomUp ? -stride : stride, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        fail(path + ": " + message);
    }
    return pixels;
}

std::vector<unsigned char> load(const Entry& entry, const std::string& sourceDir) {
    const std::string path = sourceDir + "/" + entry.path;
    if(entry.conversion == "bytes") {
        return readBytes(path);
    }
    return decodePng(path, parseConversion(entry.conversion));
}

// Appends the bytes as a C++ string literal body; every escape has three octal digits, so a
// following digit can never extend it, and '?' is escaped so that no trigraph can form.
void appendLiteral(std::string& out, const unsigned char* bytes, std::size_t count) {
    static const char digits[] = "01234567";
    for(std::size_t i = 0; i < count; ++i) {
        const unsigned char c = bytes[i];
        if(c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('\\');
            out.push_back(digits[(c >> 6) & 7]);
            out.push_back(digits[(c >> 3) & 7]);
            out.push_back(digits[c & 7]);
        }
    }
}

void writeSource(const std::string& path, const std::vector<Entry>& entries,
                 const std::vector<std::vector<unsigned char>>& contents) {
    std::uint64_t total = 0;
    for(const auto& bytes : contents) {
        total += bytes.size();
    }
    if(total >= UINT32_MAX) {
        fail("the resources do not fit 32-bit offsets");
    }

    std::string out;
    out.reserve(static_cast<std::size_t>(total) * 3 + 4096);
    out += "// Generated at build time from resources/manifest.txt; do not edit.\n";
    out += "#include \"ResourceTables.h\"\n\n";
    out += "const char* const c_ResourceIdentifiers[" + std::to_string(entries.size()) + "] = {\n";
    for(const auto& entry : entries) {
        out += "    \"" + entry.identifier + "\",\n";
    }
    out += "};\n\n";
    out += "const std::uint32_t c_ResourceIndex[" + std::to_string(entries.size() + 1) + "][2] = {\n";
    out += "    {" + std::to_string(entries.size()) + "u, 0u},\n";
    std::uint64_t offset = 0;
    for(std::size_t i = 0; i < entries.size(); ++i) {
        out += "    {" + std::to_string(offset) + "u, " + std::to_string(contents[i].size()) + "u}, // " +
               entries[i].identifier + "\n";
        offset += contents[i].size();
    }
    out += "};\n\n";
    out += "// " + std::to_string(total) + " bytes; the literal's closing zero byte belongs to no resource.\n";
    out += "const unsigned char c_ResourceStorage[" + std::to_string(total + 1) + "] =\n";
    const std::size_t chunk = 256;
    for(std::size_t i = 0; i < entries.size(); ++i) {
        out += "    // " + entries[i].identifier + "\n";
        const auto& bytes = contents[i];
        for(std::size_t at = 0; at < bytes.size(); at += chunk) {
            out += "    \"";
            appendLiteral(out, bytes.data() + at, std::min(chunk, bytes.size() - at));
            out += "\"\n";
        }
    }
    if(total == 0) {
        out += "    \"\"\n";
    }
    out += "    ;\n";

    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(out.data(), static_cast<std::streamsize>(out.size()));
        if(!file.flush()) {
            fail("cannot write " + temporary);
        }
    }
    // Replace the output only once it is complete, so that a failed run leaves no half file.
    if(std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        fail("cannot replace " + path);
    }
}

} // namespace

int main(int argc, char** argv) {
    if(argc != 4) {
        std::cerr << "usage: " << argv[0] << " MANIFEST SOURCE_DIR OUTPUT\n";
        return 2;
    }
    try {
        const std::vector<Entry> entries = readManifest(argv[1]);
        std::vector<std::vector<unsigned char>> contents;
        contents.reserve(entries.size());
        for(const auto& entry : entries) {
            try {
                contents.push_back(load(entry, argv[2]));
            } catch(const std::exception& error) {
                fail(std::string(argv[1]) + ":" + std::to_string(entry.line) + ": " + entry.identifier + ": " +
                     error.what());
            }
        }
        writeSource(argv[3], entries, contents);
    } catch(const std::exception& error) {
        std::cerr << "orv_resource_generator: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
