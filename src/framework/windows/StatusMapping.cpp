#include "StatusMapping.h"

#include "BOINCWindows.h"

#include <windows.h>

#include <cstring>
#include <utility>

namespace {

// A view of the mapping behind the name; nullptr when there is none (`gone` then tells whether
// the name does not exist, as against a refusal, which tells nothing).
char* openView(const std::string& prefix, bool& gone) {
    void* view = boinc_graphics_get_shmem(prefix.c_str());
    gone = view == nullptr && GetLastError() == ERROR_FILE_NOT_FOUND;
    return static_cast<char*>(view);
}

// Bytes of the view; one page, which any view of a non-empty mapping covers, when Windows does
// not tell.
std::size_t viewSize(const char* view) {
    const std::size_t size = boinc_mapped_view_size(view);
    return size > 0 ? size : 4096;
}

} // namespace

StatusMapping::StatusMapping(std::string prefix)
    : m_Prefix(std::move(prefix)), m_View(nullptr), m_ViewSize(0), m_EverAttached(false), m_ChangedAt(0.0),
      m_OpenedAt(0.0) {}

StatusMapping::~StatusMapping() { release(); }

StatusMapping::Result StatusMapping::read(double now, std::size_t limit, std::string& contents) {
    Result result = Read;
    if(m_View == nullptr) {
        bool gone = false;
        m_View = openView(m_Prefix, gone);
        if(m_View == nullptr) {
            contents.clear();
            return m_EverAttached ? Gone : Missing;
        }
        m_ViewSize = viewSize(m_View);
        // A mapping that comes back after it had gone is another science application's.
        if(m_EverAttached) result = Replaced;
        m_EverAttached = true;
        m_ChangedAt = m_OpenedAt = now;
    } else if(now - m_ChangedAt >= REOPEN_SECONDS && now - m_OpenedAt >= REOPEN_SECONDS) {
        m_OpenedAt = now;
        result = reopen();
        if(result == Gone) {
            contents.clear();
            return Gone;
        }
    }
    contents.assign(m_View, m_ViewSize < limit ? m_ViewSize : limit);
    if(contents != m_Last) {
        m_Last = contents;
        m_ChangedAt = now;
    }
    return result;
}

StatusMapping::Result StatusMapping::reopen() {
    bool gone = false;
    char* view = openView(m_Prefix, gone);
    if(view == nullptr) {
        // The producer has ended and taken the name with it; a refusal keeps what is viewed.
        if(!gone) return Read;
        release();
        return Gone;
    }
    const std::size_t size = viewSize(view);
    // The same bytes: the same mapping, or one that reads the same; the view held stays.
    if(size == m_ViewSize && std::memcmp(view, m_View, size) == 0) {
        UnmapViewOfFile(view);
        return Read;
    }
    release();
    m_View = view;
    m_ViewSize = size;
    return Replaced;
}

void StatusMapping::release() {
    if(m_View != nullptr) UnmapViewOfFile(m_View);
    m_View = nullptr;
    m_ViewSize = 0;
}
