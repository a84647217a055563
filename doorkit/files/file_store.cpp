/*
 * Forwards directory locking and whole-file replacement to the platform layer; a DirectoryLock
 * owns one platform lock for its whole life, which ReplaceTextFile borrows when given it.
 */
#include "doorkit/files/file_store.h"

#include "platform/files.h"

namespace doorkit {

// The header only forward-declares the platform class and so repeats the number; the build stops
// if the two differ.
static_assert(DirectoryLock::DefaultWaitMs == platform::DirectoryLock::DefaultWaitMs);

DirectoryLock::DirectoryLock(const std::string& directory, int timeoutMs)
    : lock_(std::make_unique<platform::DirectoryLock>(directory, timeoutMs)) {}

DirectoryLock::DirectoryLock(const std::string& directory, int timeoutMs, const std::string& replacing)
    : lock_(std::make_unique<platform::DirectoryLock>(directory, timeoutMs, replacing)) {}

// Defined here, where the platform class is complete, as unique_ptr needs to delete it.
DirectoryLock::~DirectoryLock() = default;

bool DirectoryLock::Held() const { return lock_->Held(); }
int DirectoryLock::Error() const { return lock_->Error(); }
void DirectoryLock::ReleaseAndFlush() { lock_->ReleaseAndFlush(); }

namespace {

// All leaves the switch for the final return, so a value outside the enum gives the fullest flush
// too.
platform::Flush PlatformFlush(Flush flush) {
  switch (flush) {
    case Flush::FileOnly: return platform::Flush::FileOnly;
    case Flush::None: return platform::Flush::None;
    case Flush::All: break;
  }
  return platform::Flush::All;
}

}  // namespace

int ReplaceTextFile(const std::string& path, std::span<const std::string> lines, Flush flush,
                    std::optional<unsigned> permissions, DirectoryLock* lock) {
  return platform::ReplaceTextFile(path, lines, PlatformFlush(flush), permissions, lock ? lock->lock_.get() : nullptr);
}

bool TempsExist(const std::string& path) { return platform::TempsExist(path); }
void RemoveStaleTemps(const std::string& path) { platform::RemoveStaleTemps(path); }
int DirectoryWriteError(const std::string& dir) { return platform::DirectoryWriteError(dir); }

}  // namespace doorkit
