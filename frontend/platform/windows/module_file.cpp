// A module on Windows is a 64-bit DLL (PE32+); Windows maps its sections as
// the headers say, so a file cut short is refused before it is loaded.
#include "frontend/platform/module_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "frontend/platform/windows/wide.h"

namespace host {
namespace {

// Reads exactly `size` bytes at `offset`; false on a short read.
bool ReadAt(HANDLE file, std::uint64_t offset, void* data, std::size_t size) {
  // The offset travels in the OVERLAPPED as two 32-bit halves, so no seek has to come first:
  // 0x100000010 gives Offset 0x10 and OffsetHigh 1.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  return ReadFile(file, data, static_cast<DWORD>(size), &got, &at) && got == size;
}

// Compares by subtraction, because offset + length could wrap round. The first test keeps fileSize
// - offset from going below zero. In a file of 1000 bytes, offset 900 with length 100 fits, and
// with 101 it does not.
bool RangeFits(std::uint64_t offset, std::uint64_t length, std::uint64_t fileSize) {
  return offset <= fileSize && length <= fileSize - offset;
}

// Returns null for a file that passes, otherwise a literal the caller need not free. Each header
// tells where the next one lies, so the order of the steps is fixed, and each range is checked
// before it is read.
const char* Check(HANDLE file, std::uint64_t fileSize) {
  IMAGE_DOS_HEADER dos{};
  if (fileSize < sizeof dos || !ReadAt(file, 0, &dos, sizeof dos) ||
      dos.e_magic != IMAGE_DOS_SIGNATURE) {
    return "not a DLL (no MZ header)";
  }
  // e_lfanew is signed. Going through 32 unsigned bits turns -1 into 4294967295, not into a huge
  // 64-bit value, so the sum below cannot wrap.
  const auto peOffset = static_cast<std::uint64_t>(static_cast<std::uint32_t>(dos.e_lfanew));
  IMAGE_NT_HEADERS64 nt{};
  if (!RangeFits(peOffset, sizeof nt, fileSize) || !ReadAt(file, peOffset, &nt, sizeof nt) ||
      nt.Signature != IMAGE_NT_SIGNATURE) {
    return "damaged or truncated: no PE header";
  }
  if (nt.FileHeader.Machine != IMAGE_FILE_MACHINE_AMD64 ||
      nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
    return "built for another kind of machine";
  }
  if ((nt.FileHeader.Characteristics & IMAGE_FILE_DLL) == 0) return "not a DLL";
  // The section headers follow the optional header at the size the file states, not at sizeof nt.
  // With peOffset 128 and a stated size of 240, they start at 128 + 24 + 240 = 392.
  const std::uint64_t sectionsAt =
      peOffset + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
  const std::size_t count = nt.FileHeader.NumberOfSections;
  // The count is a 16-bit field, so the product stays small. The range is checked before the
  // vector is allocated.
  if (count == 0 || !RangeFits(sectionsAt, count * sizeof(IMAGE_SECTION_HEADER), fileSize)) {
    return "damaged or truncated: its section headers lie outside the file";
  }
  std::vector<IMAGE_SECTION_HEADER> sections(count);
  if (!ReadAt(file, sectionsAt, sections.data(), count * sizeof(IMAGE_SECTION_HEADER))) {
    return "damaged or truncated: its section headers cannot be read";
  }
  for (const IMAGE_SECTION_HEADER& section : sections) {
    // A section with no bytes in the file, offset 0 and size 0, passes.
    if (!RangeFits(section.PointerToRawData, section.SizeOfRawData, fileSize)) {
      return "damaged or truncated: a section lies outside the file";
    }
  }
  return nullptr;
}

}  // namespace

Status CheckModuleFile(const std::string& path) {
  const HANDLE file = CreateFileW(windows::WidePath(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return Error::System(windows::ErrnoOf(GetLastError()), kExitInternal);
  }
  Status checked;
  LARGE_INTEGER size{};
  // The type is asked first, as a size means something only for a disk file. `checked` stays a
  // success if no branch is taken, and errors are read before CloseHandle can change the last
  // error.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    checked = Error{kExitInternal, "not a regular file"};
  } else if (!GetFileSizeEx(file, &size)) {
    checked = Error::System(windows::ErrnoOf(GetLastError()), kExitInternal);
  } else if (const char* problem = Check(file, static_cast<std::uint64_t>(size.QuadPart))) {
    checked = Error{kExitInternal, problem};
  }
  CloseHandle(file);
  return checked;
}

}  // namespace host
