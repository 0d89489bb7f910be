// The few BOINC client-side calls this program (and its simulator) makes, for the Windows build,
// where no Windows build of BOINC's libraries is at hand. Same names and meanings as BOINC's own:
// the init data file with BOINC's reading and writing of texts, the graphics segment as BOINC's
// named file mapping, standard error redirected to BOINC's file, BOINC's wall-clock time.
// The headers beside this one stand in for BOINC's under the names the sources include.
#pragma once

#include <cstddef>
#include <cstdio>

#define INIT_DATA_FILE "init_data.xml"
#define STDERR_FILE "stderrgfx.txt"
// Where the redirected standard error is moved once it passes its size limit (one older file).
#define STDERR_ARCHIVE_FILE "stderrgfx.old"

// BOINC's diagnostics flags that this implementation acts upon.
#define BOINC_DIAG_REDIRECTSTDERR 0x00000020L
#define BOINC_DIAG_REDIRECTSTDERROVERWRITE 0x00000080L

// The part of BOINC's init data record that the program and the simulator use. Copies own their
// project preferences text (malloc'd, freed with free() as BOINC's record does).
struct APP_INIT_DATA {
    int major_version;
    int minor_version;
    int release;
    int app_version;
    char app_name[256];
    char* project_preferences;
    char user_name[256];
    char team_name[256];
    char wu_name[256];
    int slot;
    double wu_cpu_time;
    double user_total_credit;
    double user_expavg_credit;
    double host_total_credit;
    double host_expavg_credit;
    double rsc_fpops_est;
    double rsc_fpops_bound;
    double rsc_memory_bound;
    double rsc_disk_bound;

    APP_INIT_DATA();
    APP_INIT_DATA(const APP_INIT_DATA& other);
    APP_INIT_DATA& operator=(const APP_INIT_DATA& other);
    ~APP_INIT_DATA();
    void clear();
};

// Reads INIT_DATA_FILE into the library's own record; non-zero (and a line on standard error, as
// BOINC writes it) when the file is missing or cannot be parsed, the record then kept as it was.
int boinc_parse_init_data_file();
// Copies the library's record.
int boinc_get_init_data(APP_INIT_DATA& data);
// Writes the record the way the BOINC client does; 0 on success.
int write_init_data_file(FILE* file, APP_INIT_DATA& data);

// The graphics segment: the named file mapping "boinc_<prefix>_<slot>" (slot from the init data
// last parsed, 0 without one), "Global\" followed by that name first, then the plain name.
void* boinc_graphics_make_shmem(const char* prefix, int size);
void* boinc_graphics_get_shmem(const char* prefix);

// Bytes of the mapped view that starts at `address` (from Windows' own query of the region);
// 0 when there is no view there.
std::size_t boinc_mapped_view_size(const void* address);

int boinc_init_graphics_diagnostics(int flags);
// Once the redirected standard error has passed 2 MB, it replaces STDERR_ARCHIVE_FILE and is
// started afresh, as BOINC's library does; nothing without a redirection. 0 on success.
int diagnostics_cycle_logs();

// Seconds since 1970 as a double, BOINC's wall-clock time.
double dtime();
