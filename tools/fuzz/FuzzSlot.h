// Shared set-up of the fuzz targets: a private BOINC slot directory (the working directory while an input runs),
// an init data file written with BOINC's writer, and the report streams silenced (the adapters'
// lines and libxml2's diagnostics would otherwise flood the run; libFuzzer's own reports stay).
#pragma once

#include <app_ipc.h>
#include <boinc_api.h>

#include <libxml/xmlerror.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>

namespace orvfuzz {

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c == EOF ? 0 : c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

inline void ignoreXmlError(void*, const char*, ...) {}
inline void ignoreStructuredXmlError(void*, xmlErrorPtr) {}

inline void silenceReports() {
    static NullBuffer nothing;
    std::cerr.rdbuf(&nothing);
    xmlSetGenericErrorFunc(nullptr, ignoreXmlError);
    xmlSetStructuredErrorFunc(nullptr, ignoreStructuredXmlError);
}

// Writes ./init_data.xml with `preferences` as the project preferences (null: none).
inline void writeInitData(const char* preferences) {
    APP_INIT_DATA data;
    std::snprintf(data.user_name, sizeof data.user_name, "%s", "fuzz");
    std::snprintf(data.team_name, sizeof data.team_name, "%s", "fuzz team");
    if(preferences != nullptr) data.project_preferences = strdup(preferences);
    FILE* out = std::fopen("init_data.xml", "w");
    if(out == nullptr) std::abort();
    write_init_data_file(out, data);
    std::fclose(out);
}

inline std::string& slotPath() {
    static std::string path;
    return path;
}

// The slot directory is the working directory only while an input runs, so that libFuzzer's own
// relative paths (corpus, artefacts) keep their meaning.
class InSlot {
public:
    InSlot() : m_previous(::open(".", O_RDONLY | O_DIRECTORY)) {
        if(m_previous < 0 || ::chdir(slotPath().c_str()) != 0) std::abort();
    }
    ~InSlot() {
        if(::fchdir(m_previous) != 0) std::abort();
        ::close(m_previous);
    }
    InSlot(const InSlot&) = delete;
    InSlot& operator=(const InSlot&) = delete;

private:
    int m_previous;
};

// Makes a fresh slot directory under TMPDIR (or /tmp) with init data in it.
inline void makeSlot() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvfuzz-XXXXXX";
    if(mkdtemp(&pattern[0]) == nullptr) std::abort();
    slotPath() = pattern;
    InSlot inSlot;
    writeInitData("<graphics fps=\"30\"/>\n");
    boinc_parse_init_data_file();
}

} // namespace orvfuzz
