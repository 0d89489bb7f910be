// The science application's status segment on Windows, followed by its name: BOINC's named file
// mapping (see boinc_graphics_get_shmem). A view keeps the mapping it was made from, but not its
// name: a science application that ends and starts again makes a new mapping under the same
// name, and the old view shows the old status for ever. So while the status stands still, the
// name is opened again now and then, and a different mapping behind it replaces the view.
#pragma once

#include <cstddef>
#include <string>

class StatusMapping {
public:
    enum Result {
        Read,     // `contents` holds the status
        Replaced, // the same, read from a new mapping that has replaced the earlier one
        Missing,  // no mapping of the name has been seen yet
        Gone      // the mapping read before has gone with its name, and none has come back
    };

    // Status unchanged for this long: the name is opened again, and every as long after while it
    // stays unchanged.
    static constexpr double REOPEN_SECONDS = 3.0;

    // No view yet. `prefix` as in boinc_graphics_get_shmem.
    explicit StatusMapping(std::string prefix);
    ~StatusMapping();
    StatusMapping(const StatusMapping&) = delete;
    StatusMapping& operator=(const StatusMapping&) = delete;

    // Copies at most `limit` bytes of the status into `contents` (empty unless Read or Replaced).
    // `now`: seconds on a steady clock.
    Result read(double now, std::size_t limit, std::string& contents);

private:
    // Opens the name and maps a view of it; false when there is none.
    bool attach();
    // The name opened again: a mapping other than the one viewed replaces it. Returns Read
    // (the same one, or the same bytes), Replaced or Gone.
    Result reopen();
    void release();

    std::string m_Prefix;
    char* m_View;
    std::size_t m_ViewSize;
    bool m_EverAttached;
    // The status as last read, when it last changed, and when the name was last opened.
    std::string m_Last;
    double m_ChangedAt;
    double m_OpenedAt;
};
