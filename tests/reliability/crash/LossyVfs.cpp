/*
 * A SQLite file system over the default one that models a power cut. Writes gather in each file's
 * map of 4096-byte blocks, which the process reads back. They reach the real file only at a sync,
 * a close, or when one block is randomly written back, so a kill loses whatever is still dirty.
 * Journal creation and deletion stay reversible: a new journal leaves a -created marker and a
 * deleted one is renamed to -unlinked until a folder sync clears them. RecoverAfterPowerCut undoes
 * whatever is still pending. InstallLossyVfs must run before the database opens.
 */
#include "LossyVfs.h"

// Defined before the header so its codec declarations are enabled.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <vector>

namespace shop::crash {

namespace {

namespace fs = std::filesystem;

constexpr int64_t Block = 4096;
// A deleted journal waits under this name for the folder sync that makes its deletion durable; a
// new one has a marker of this name until then.
constexpr const char* Unlinked = "-unlinked";
constexpr const char* Created = "-created";

// The default file system at install time, to which every real operation is forwarded; g_rng
// decides the random write-backs and is reseeded on each install.
sqlite3_vfs* g_root = nullptr;
std::mt19937 g_rng;

// base must come first so a sqlite3_file pointer can be cast to this; the real file's struct
// follows it in the same allocation. SQLite hands over raw memory, so dirty and path are allocated
// in vfsOpen and freed in xClose.
struct LossyFile {
    sqlite3_file base;
    sqlite3_file* real;
    std::map<int64_t, std::vector<char>>* dirty; // block -> its current bytes
    std::string* path;
    // Includes unflushed writes and truncations, so it may differ from the real file's size.
    int64_t size;        // as the process sees it
    bool folderUnsynced; // a new journal: its folder is synced at its first sync
};

// Makes the folder's pending name changes durable, as a sync of the folder does.
void syncFolder(const std::string& path) {
    // Every marker in the folder is removed, not just this file's. Removing -unlinked makes a
    // deletion final, and removing -created makes a new file permanent.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path(), ec)) {
        const std::string name = e.path().string();
        if (name.ends_with(Unlinked) || name.ends_with(Created)) {
            fs::remove(e.path(), ec);
        }
    }
}

int realSize(LossyFile* f, int64_t& out) {
    sqlite3_int64 n = 0;
    const int rc = f->real->pMethods->xFileSize(f->real, &n);
    out = n;
    return rc;
}

// A block's bytes as the process sees them: zero past the file's end.
std::vector<char>& blockOf(LossyFile* f, int64_t b) {
    // A block not yet cached is read from the real file, and bytes past the logical size are
    // zeroed so truncated data still on disk does not reappear. Example: at size 5000, block 1 is
    // zeroed from byte 904, block 2 entirely, and block 0 not at all.
    auto it = f->dirty->find(b);
    if (it != f->dirty->end()) {
        return it->second;
    }
    std::vector<char> bytes(Block, 0);
    f->real->pMethods->xRead(f->real, bytes.data(), int(Block), b * Block); // short reads zero-fill
    for (int64_t i = std::max<int64_t>(0, f->size - b * Block); i < Block; ++i) {
        bytes[size_t(i)] = 0;
    }
    return (*f->dirty)[b] = std::move(bytes);
}

// The block must be in the map. Only bytes below the logical size are written, so at size 5000
// block 1 writes 904 bytes. A block wholly past the end is dropped unwritten.
int writeBack(LossyFile* f, int64_t b) {
    const auto it = f->dirty->find(b);
    const int64_t n = std::min<int64_t>(Block, f->size - b * Block);
    int rc = SQLITE_OK;
    if (n > 0) {
        rc = f->real->pMethods->xWrite(f->real, it->second.data(), int(n), b * Block);
    }
    f->dirty->erase(it);
    return rc;
}

// Blocks go back in ascending order until none is left, or stop at the first error with the rest
// still dirty. A logical truncation reaches the real file only here.
int flush(LossyFile* f) {
    while (!f->dirty->empty()) {
        if (const int rc = writeBack(f, f->dirty->begin()->first); rc != SQLITE_OK) {
            return rc;
        }
    }
    int64_t onDisk = 0;
    if (const int rc = realSize(f, onDisk); rc != SQLITE_OK) {
        return rc;
    }
    return onDisk > f->size ? f->real->pMethods->xTruncate(f->real, f->size) : SQLITE_OK;
}

LossyFile* lossy(sqlite3_file* f) {
    return reinterpret_cast<LossyFile*>(f);
}

// Closing writes back every dirty block, but its result is not returned.
int xClose(sqlite3_file* file) {
    LossyFile* f = lossy(file);
    // Closing is no sync: the bytes stay in the page cache, which this process keeps reading.
    flush(f);
    const int rc = f->real->pMethods->xClose(f->real);
    delete f->dirty;
    delete f->path;
    return rc;
}

// Each block comes from the map if cached, or else from the real file into a zeroed buffer, so a
// short real read leaves zeros. Any part past the logical size is zeroed and reported as a short
// read, which SQLite expects at end of file.
int xRead(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
    LossyFile* f = lossy(file);
    char* dst = static_cast<char*>(out);
    for (int64_t at = offset; at < offset + amount;) {
        const int64_t b = at / Block;
        const int64_t in = at - b * Block;
        const int64_t n = std::min<int64_t>(Block - in, offset + amount - at);
        if (const auto it = f->dirty->find(b); it != f->dirty->end()) {
            std::memcpy(dst + (at - offset), it->second.data() + in, size_t(n));
        } else {
            std::memset(dst + (at - offset), 0, size_t(n));
            f->real->pMethods->xRead(f->real, dst + (at - offset), int(n), at);
        }
        at += n;
    }
    if (offset + amount > f->size) {
        const int64_t from = std::max<int64_t>(offset, f->size);
        std::memset(dst + (from - offset), 0, size_t(offset + amount - from));
        return SQLITE_IOERR_SHORT_READ;
    }
    return SQLITE_OK;
}

int xWrite(sqlite3_file* file, const void* in, int amount, sqlite3_int64 offset) {
    LossyFile* f = lossy(file);
    const char* src = static_cast<const char*>(in);
    // Each touched block is loaded first, so a partial write keeps the block's other bytes; 100
    // bytes at 4090 put 6 bytes in block 0 and 94 in block 1.
    for (int64_t at = offset; at < offset + amount;) {
        const int64_t b = at / Block;
        const int64_t within = at - b * Block;
        const int64_t n = std::min<int64_t>(Block - within, offset + amount - at);
        std::vector<char>& bytes = blockOf(f, b);
        std::memcpy(bytes.data() + within, src + (at - offset), size_t(n));
        at += n;
    }
    f->size = std::max<int64_t>(f->size, offset + amount);
    // Now and then the page cache writes a block back on its own, whichever it likes.
    if (!f->dirty->empty() && std::uniform_int_distribution<int>(0, 15)(g_rng) == 0) {
        auto it = f->dirty->begin();
        std::advance(it, std::uniform_int_distribution<size_t>(0, f->dirty->size() - 1)(g_rng));
        return writeBack(f, it->first);
    }
    return SQLITE_OK;
}

// Only the logical state changes: cached blocks at or past the new end are dropped, and the block
// holding the end is zeroed beyond it. At size 5000, blocks 2 and up are dropped and block 1 is
// cleared from byte 904.
int xTruncate(sqlite3_file* file, sqlite3_int64 size) {
    LossyFile* f = lossy(file);
    f->size = size;
    for (auto it = f->dirty->lower_bound((size + Block - 1) / Block); it != f->dirty->end();) {
        it = f->dirty->erase(it);
    }
    if (const auto it = f->dirty->find(size / Block); it != f->dirty->end()) {
        std::fill(it->second.begin() + (size - size / Block * Block), it->second.end(), 0);
    }
    return SQLITE_OK;
}

// The sync flags are ignored; a new journal's folder is synced at its first successful sync.
int xSync(sqlite3_file* file, int) {
    LossyFile* f = lossy(file);
    // What reaches the file now is what survives; the disk itself never loses it here, so no
    // real sync is needed to make the point.
    const int rc = flush(f);
    if (rc == SQLITE_OK && f->folderUnsynced) {
        syncFolder(*f->path);
        f->folderUnsynced = false;
    }
    return rc;
}

int xFileSize(sqlite3_file* file, sqlite3_int64* out) {
    *out = lossy(file)->size;
    return SQLITE_OK;
}

int xLock(sqlite3_file* f, int lock) {
    return lossy(f)->real->pMethods->xLock(lossy(f)->real, lock);
}

int xUnlock(sqlite3_file* f, int lock) {
    return lossy(f)->real->pMethods->xUnlock(lossy(f)->real, lock);
}

int xCheckReservedLock(sqlite3_file* f, int* out) {
    return lossy(f)->real->pMethods->xCheckReservedLock(lossy(f)->real, out);
}

int xFileControl(sqlite3_file* f, int op, void* arg) {
    // The hint is ignored so the real file is not resized apart from the logical size.
    if (op == SQLITE_FCNTL_SIZE_HINT) {
        return SQLITE_OK; // the size is the one this file keeps
    }
    return lossy(f)->real->pMethods->xFileControl(lossy(f)->real, op, arg);
}

int xSectorSize(sqlite3_file* f) {
    return lossy(f)->real->pMethods->xSectorSize(lossy(f)->real);
}

int xDeviceCharacteristics(sqlite3_file* f) {
    return lossy(f)->real->pMethods->xDeviceCharacteristics(lossy(f)->real);
}

const sqlite3_io_methods Methods = {
    1,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    // version 1: no shared memory (the journal mode is DELETE) and no memory mapping
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Rollback journals, super journals and WAL files count as journals.
bool isJournal(int flags) {
    return (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL)) != 0;
}

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    LossyFile* f = lossy(file);
    // pMethods stays null until the open succeeds, so SQLite does not close a file that failed to
    // open.
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(LossyFile));
    std::error_code ec;
    // Checked before the real open, which may create the file.
    const bool isNew = name && (flags & SQLITE_OPEN_CREATE) && !fs::exists(name, ec);
    const int rc = g_root->xOpen(g_root, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        return rc;
    }
    f->dirty = new std::map<int64_t, std::vector<char>>();
    f->path = new std::string(name ? name : "");
    f->folderUnsynced = isNew && isJournal(flags);
    // When an -unlinked copy is waiting, no marker is made: recovery renames that copy back over
    // this name, restoring the old durable journal.
    if (f->folderUnsynced && !fs::exists(*f->path + Unlinked, ec)) {
        // Until the folder is synced the disk may not know this file at all.
        std::FILE* marker = std::fopen((*f->path + Created).c_str(), "w");
        if (marker) {
            std::fclose(marker);
        }
    }
    // The logical size starts as the real file's size; the result of this call is not checked.
    realSize(f, f->size);
    f->base.pMethods = &Methods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncFolderToo) {
    std::error_code ec;
    const std::string path = name;
    // A delete that asks for a folder sync is final and makes every pending name change in the
    // folder durable.
    if (syncFolderToo) {
        const int rc = g_root->xDelete(g_root, name, 0);
        syncFolder(path);
        return rc;
    }
    // The file was created and deleted again before its folder was synced, so it is removed
    // outright along with its marker.
    if (fs::exists(path + Created, ec)) {
        // Made and gone again before the folder was synced: the disk never knew it.
        fs::remove(path + Created, ec);
        return g_root->xDelete(g_root, name, 0);
    }
    if (fs::exists(path + Unlinked, ec)) {
        return g_root->xDelete(g_root, name, 0); // the older entry is still the durable one
    }
    // Otherwise the file survives as -unlinked until a folder sync removes it or recovery restores
    // it.
    fs::rename(path, path + Unlinked, ec);
    return ec ? SQLITE_IOERR_DELETE : SQLITE_OK;
}

// This and the remaining entries pass straight to the root file system.
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_root->xAccess(g_root, name, flags, out);
}

int vfsFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_root->xFullPathname(g_root, name, n, out);
}

void* vfsDlOpen(sqlite3_vfs*, const char* name) {
    return g_root->xDlOpen(g_root, name);
}

void vfsDlError(sqlite3_vfs*, int n, char* out) {
    g_root->xDlError(g_root, n, out);
}

void (*vfsDlSym(sqlite3_vfs*, void* lib, const char* sym))(void) {
    return g_root->xDlSym(g_root, lib, sym);
}

void vfsDlClose(sqlite3_vfs*, void* lib) {
    g_root->xDlClose(g_root, lib);
}

int vfsRandomness(sqlite3_vfs*, int n, char* out) {
    return g_root->xRandomness(g_root, n, out);
}

int vfsSleep(sqlite3_vfs*, int micro) {
    return g_root->xSleep(g_root, micro);
}

int vfsCurrentTime(sqlite3_vfs*, double* out) {
    return g_root->xCurrentTime(g_root, out);
}

int vfsGetLastError(sqlite3_vfs*, int n, char* out) {
    return g_root->xGetLastError(g_root, n, out);
}

int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_root->xCurrentTimeInt64(g_root, out);
}

// Kept in static storage because SQLite keeps the pointer after registration.
sqlite3_vfs g_lossy;

} // namespace

// Each call reseeds, but registration happens once per process. The file system is registered as
// the default, so opens that name no file system use it. szOsFile reserves room for LossyFile plus
// the real file's struct.
void InstallLossyVfs(unsigned seed) {
    g_rng.seed(seed);
    if (g_root) {
        return;
    }
    g_root = sqlite3_vfs_find(nullptr);
    g_lossy = sqlite3_vfs{};
    g_lossy.iVersion = 2;
    g_lossy.szOsFile = int(sizeof(LossyFile)) + g_root->szOsFile;
    g_lossy.mxPathname = g_root->mxPathname;
    g_lossy.zName = "lossy";
    g_lossy.xOpen = vfsOpen;
    g_lossy.xDelete = vfsDelete;
    g_lossy.xAccess = vfsAccess;
    g_lossy.xFullPathname = vfsFullPathname;
    g_lossy.xDlOpen = vfsDlOpen;
    g_lossy.xDlError = vfsDlError;
    g_lossy.xDlSym = vfsDlSym;
    g_lossy.xDlClose = vfsDlClose;
    g_lossy.xRandomness = vfsRandomness;
    g_lossy.xSleep = vfsSleep;
    g_lossy.xCurrentTime = vfsCurrentTime;
    g_lossy.xGetLastError = vfsGetLastError;
    g_lossy.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    sqlite3_vfs_register(&g_lossy, 1);
}

void RecoverAfterPowerCut(const std::string& folder) {
    std::error_code ec;
    std::vector<fs::path> entries;
    // Entries are collected first so the folder is not changed while it is being iterated.
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        entries.push_back(e.path());
    }
    for (const fs::path& p : entries) {
        const std::string name = p.string();
        // A journal whose creation was never made durable is removed along with its marker.
        if (name.ends_with(Created)) {
            fs::remove(name.substr(0, name.size() - std::strlen(Created)), ec);
            fs::remove(p, ec);
        }
    }
    for (const fs::path& p : entries) {
        const std::string name = p.string();
        // Each deleted journal whose deletion was never made durable is renamed back, so opening
        // the database finds it and rolls back.
        if (name.ends_with(Unlinked)) {
            fs::rename(p, name.substr(0, name.size() - std::strlen(Unlinked)), ec);
        }
    }
}

} // namespace shop::crash
