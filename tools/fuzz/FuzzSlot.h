// Shared set-up of the fuzz targets: a private BOINC slot directory (the working directory while an input runs),
// an init data file written with BOINC's writer, the report streams silenced (the adapters'
// lines and libxml2's diagnostics would otherwise flood the run; libFuzzer's own reports stay),
// and for the status decoders a real graphics segment that each input is written into.
#pragma once

#include "BOINCClientAdapter.h"

#include <app_ipc.h>
#include <boinc_api.h>
#include <graphics2.h>

#include <libxml/xmlerror.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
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

// What every target's LLVMFuzzerInitialize starts with.
inline void setUp() {
    silenceReports();
    makeSlot();
}

// A status segment of `size` bytes under `identifier`, made in the slot as the science
// application makes it, and the client adapter that copies it at each refresh.
class StatusSegment {
public:
    StatusSegment(const std::string& identifier, int size) : m_size(static_cast<size_t>(size)) {
        InSlot inSlot;
        m_bytes = static_cast<char*>(boinc_graphics_make_shmem(identifier.c_str(), size));
        if(m_bytes == nullptr) std::abort();
        m_client = new BOINCClientAdapter(identifier);
        m_client->initialize();
    }
    StatusSegment(const StatusSegment&) = delete;
    StatusSegment& operator=(const StatusSegment&) = delete;

    // Writes an input as the status: as much as fits, ended by a zero byte when it is shorter
    // than the segment (a full segment has none).
    void publish(const uint8_t* data, size_t size) {
        const size_t length = size < m_size ? size : m_size;
        std::memcpy(m_bytes, data, length);
        if(length < m_size) m_bytes[length] = '\0';
    }
    size_t size() const { return m_size; }
    BOINCClientAdapter* client() const { return m_client; }

private:
    size_t m_size;
    char* m_bytes = nullptr;
    BOINCClientAdapter* m_client = nullptr; // lives as long as the process, as in the program
};

} // namespace orvfuzz
