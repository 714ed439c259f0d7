/*
 * Gathers one text line per presentation in memory, writes them to a temporary file a piece at a
 * time, and gives the file its real name in Finish. Without an open file, Add and Finish do
 * nothing and report success.
 */
#include "frontend/capture/frame_log.h"

#include <cstdio>

#include "frontend/base/quote.h"

namespace host::capture {
namespace {
constexpr std::size_t kPieceBytes = std::size_t{1} << 16;
}  // namespace

Status FrameLog::Open(const std::string& path) {
  if (Status status = CheckOutputFile(path); !status.ok()) return status;
  path_ = path;
  // Add writes once kPieceBytes is reached, and a line is at most 42 characters, so 64 spare bytes
  // keep append from reallocating.
  pending_.reserve(kPieceBytes + 64);
  if (Status status = OutputFile::Create(FolderOf(path), file_); !status.ok()) {
    return status.Prefixed("cannot write " + Printable(path) + ": ");
  }
  return {};
}

Status FrameLog::Failed(const Status& status) {
  file_.Discard();
  return status.Prefixed("cannot write " + Printable(path_) + ": ");
}

Status FrameLog::Add(std::uint64_t startNs, std::uint64_t endNs) {
  if (!file_.open()) return {};
  char line[48];
  const int size =
      std::snprintf(line, sizeof line, "%llu %llu\n", static_cast<unsigned long long>(startNs),
                    static_cast<unsigned long long>(endNs));
  pending_.append(line, static_cast<std::size_t>(size));  // within the capacity reserved
  if (pending_.size() < kPieceBytes) return {};
  Status status = file_.Write(pending_.data(), pending_.size());
  pending_.clear();
  if (!status.ok()) return Failed(status);
  return {};
}

Status FrameLog::Finish() {
  if (!file_.open()) return {};
  Status status = file_.Write(pending_.data(), pending_.size());
  pending_.clear();
  // Named only if the last write succeeded; a failure of either step goes through Failed, which
  // discards the file.
  if (status.ok()) status = file_.CommitAs(path_);
  if (!status.ok()) return Failed(status);
  return {};
}

}  // namespace host::capture
