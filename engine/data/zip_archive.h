// Zip archives: the zip job (an archive path, a password, overwrite, a
// compression level and the files to store) with its write and extract
// operations, and the commands _zipfile and _unzipfile over it.
//
// Extraction writes only below the current directory: a member whose name
// is absolute, has a ".." component, or whose path passes through a
// symbolic link is skipped, and the file itself is never opened through a
// link. Created files get the user's umask.
//
// While quiet nothing is printed. The package updater extracts with quiet
// set and relies on the codes: 0 every member written; 601 archive not
// opened; 691 member not found or extraction stopped; else the failing
// member's 603, 692, 693 or 909.
//
// Needs: minizip and zlib, the directory scan and file tests of
// file_services.h, the standard parse for the options, the output
// primitives.
#pragma once
#include <string>
#include <vector>

constexpr int ZIP_COPY_BLOCK = 16384;
constexpr int ZIP_MEMBER_NAME_MAX = 256;
constexpr int ZIP_PATH_MAX = 5286;
constexpr int ZIP_LEVEL_DEFAULT = 6;
constexpr int ZIP_JOB_MISSING = 1000;

struct ZipJob {
    std::string archive;
    bool has_archive = false;
    std::string password;
    bool has_password = false;
    int overwrite = 1;
    int level = ZIP_LEVEL_DEFAULT;
    std::vector<std::string> files;   // in the order added; written newest first
};

int zip_job_init(ZipJob *job);
int zip_job_free(ZipJob *job);
int zip_job_set_archive(ZipJob *job, const char *path);
int zip_job_set_password(ZipJob *job, const char *password);
int zip_job_set_overwrite(ZipJob *job, int n);
int zip_job_set_level(ZipJob *job, int n);
int zip_job_add_file(ZipJob *job, const char *path);
// A folder is walked; anything else is one entry. 601 when path cannot be
// examined.
int zip_job_add_path(ZipJob *job, const char *path);
int zip_job_add_dir(ZipJob *job, const char *folder);
int zip_job_write(ZipJob *job, bool quiet);
// One member (exact name), or all when member is null, into the current
// directory.
int zip_job_unzip(ZipJob *job, const char *member, bool quiet);

int zipfile_cmd(int mode);
int unzipfile_cmd(int mode);
