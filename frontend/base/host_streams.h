// The PC's standard output and standard error on the process's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// Writes all of `data` to standard output: 0, or the errno of the failure (a
// write that takes nothing counts as EIO).
int WriteStandardOutputAll(const std::uint8_t* data, std::size_t size);
// Writes what it can of `data` to standard error; failures are not reported,
// since there is nowhere left to report them.
void WriteStandardErrorAll(const std::uint8_t* data, std::size_t size);

// Writes `text` whole to standard output (or standard error) and returns
// `exitCode`. When standard output cannot take it (closed, full, a pipe whose
// reader has gone), says so on standard error and returns kExitOutput, as any
// failed output does.
int PrintText(const std::string& text, bool toStandardOutput, int exitCode);

}  // namespace host
