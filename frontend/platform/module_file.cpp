/*
 * Tells from a file's ELF headers whether it can be a shared object for the machine this build
 * runs on, and whether the file is long enough for what those headers promise. CheckModuleFile
 * opens the file and makes sure it is a regular one, then Check reads the header, the program
 * headers and each loadable segment's range in turn. The first problem found becomes the message
 * of an Error with kExitInternal; the contents of the segments are not looked at.
 */
#include "frontend/platform/module_file.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace host {
namespace {

#if UINTPTR_MAX == UINT64_MAX
using ElfHeader = Elf64_Ehdr;
using ProgramHeader = Elf64_Phdr;
constexpr unsigned char kClass = ELFCLASS64;
#else
using ElfHeader = Elf32_Ehdr;
using ProgramHeader = Elf32_Phdr;
constexpr unsigned char kClass = ELFCLASS32;
#endif

#if defined(__x86_64__)
constexpr std::uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr std::uint16_t kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr std::uint16_t kMachine = EM_386;
#elif defined(__arm__)
constexpr std::uint16_t kMachine = EM_ARM;
#elif defined(__riscv)
constexpr std::uint16_t kMachine = EM_RISCV;
#else
constexpr std::uint16_t kMachine = EM_NONE;  // not checked
#endif

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kData = ELFDATA2LSB;
#else
constexpr unsigned char kData = ELFDATA2MSB;
#endif

// Reads exactly `size` bytes at `offset`; false on a short read.
bool ReadAt(int fd, std::uint64_t offset, void* data, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = pread(fd, bytes, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended early, which can happen even after the size check if the file
    // shrinks meanwhile.
    if (n <= 0) return false;
    bytes += n;
    offset += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Whether `length` bytes from `offset` end within `fileSize`, without overflow.
bool RangeFits(std::uint64_t offset, std::uint64_t length, std::uint64_t fileSize) {
  // The first test keeps the subtraction from wrapping, and no sum is formed that could overflow:
  // in a file of 100 bytes, 20 bytes from offset 90 fail because only 10 are left.
  return offset <= fileSize && length <= fileSize - offset;
}

// Whether a table of `count` entries of `entrySize` bytes from `offset` ends
// within `fileSize`.
bool TableFits(std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize,
               std::uint64_t fileSize) {
  // An empty table fits wherever its offset points, so a file without section headers passes.
  if (count == 0) return true;
  // Dividing first keeps the product below from overflowing: with 1000 bytes and entries of 56, at
  // most 17 fit, and 18 are refused before any multiplication.
  if (entrySize == 0 || count > fileSize / entrySize) return false;
  return RangeFits(offset, count * entrySize, fileSize);
}

const char* Check(int fd, std::uint64_t fileSize) {
  ElfHeader header{};
  if (fileSize < sizeof header || !ReadAt(fd, 0, &header, sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    return "not a shared object (no ELF header)";
  }
  // Class and byte order come before the other fields, since the header struct reads those
  // correctly only when both match this build.
  if (header.e_ident[EI_CLASS] != kClass || header.e_ident[EI_DATA] != kData ||
      (kMachine != EM_NONE && header.e_machine != kMachine)) {
    return "built for another kind of machine";
  }
  if (header.e_type != ET_DYN) return "not a shared object";
  // The entry size must match exactly, because the table is read below straight into an array of
  // ProgramHeader.
  if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum == 0 ||
      !TableFits(header.e_phoff, header.e_phnum, header.e_phentsize, fileSize)) {
    return "damaged or truncated: its program headers lie outside the file";
  }
  if (!TableFits(header.e_shoff, header.e_shnum, header.e_shentsize, fileSize)) {
    return "damaged or truncated: its section headers lie outside the file";
  }
  std::vector<ProgramHeader> segments(header.e_phnum);
  if (!ReadAt(fd, header.e_phoff, segments.data(), segments.size() * sizeof(ProgramHeader))) {
    return "damaged or truncated: its program headers cannot be read";
  }
  for (const ProgramHeader& segment : segments) {
    // Only loadable segments count, and by their size in the file: the size in memory may be
    // larger, as the loader fills the rest with zeros.
    if (segment.p_type == PT_LOAD && !RangeFits(segment.p_offset, segment.p_filesz, fileSize)) {
      return "damaged or truncated: a segment lies outside the file";
    }
  }
  return nullptr;
}

}  // namespace

Status CheckModuleFile(const std::string& path) {
  // Non-blocking, so that opening a FIFO does not wait for a writer before fstat can turn it down.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Error::System(errno, kExitInternal);
  struct stat info {};
  // Stays a success unless one of the branches below stores an error; all of them go on to the one
  // close.
  Status checked;
  if (fstat(fd, &info) != 0) {
    checked = Error::System(errno, kExitInternal);
  } else if (!S_ISREG(info.st_mode)) {
    checked = Error{kExitInternal, "not a regular file"};
  } else if (const char* problem = Check(fd, static_cast<std::uint64_t>(info.st_size))) {
    checked = Error{kExitInternal, problem};
  }
  close(fd);
  return checked;
}

}  // namespace host
