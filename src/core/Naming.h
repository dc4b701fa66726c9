// The rules for the names a declaration gets on disk: the taxpayer's NIT
// names a folder and the form number names the files. Pure functions of the
// names (UTF-8) and of the limits of the folder they go to, which the file
// layer learns.
#pragma once

#include <string>
#include <string_view>

// The longest name of a folder or file on the file systems a declaration
// goes to (the Linux ones, and FAT's and NTFS's long names on removable media).
constexpr long kNameMax = 255;

// What the temporary name of a file being replaced adds to the file's own
// name while it is written: a dot and six letters or digits.
constexpr std::size_t kTemporarySuffixLength = 7;

// Folder and file names of a declaration.
constexpr std::string_view kFormFolder = "57";
constexpr std::string_view kFilePrefix = "ZEQ-";
constexpr std::string_view kCopySuffix = ".htm";

// What the longest file written while the request runs adds to the form
// number: the prefix, the copy's ".htm" and the temporary suffix.
constexpr long kFileNameAdds =
    static_cast<long>(kFilePrefix.size() + kCopySuffix.size() + kTemporarySuffixLength);

// The limits of the file system that holds a folder, in bytes of a name or a
// path as the core counts them (UTF-8); -1: the file system sets none.
struct CFolderLimits {
  long nameMax = kNameMax;
  long pathMax = 4096;  // counts the terminating zero, as the systems do
};

// Device names that Windows keeps for itself, in any case and with any
// extension ("con.txt"): no file or folder there can have such a name.
bool IsReservedDeviceName(std::string_view name);

// A NIT or form number becomes one folder or file name: it must stay one
// name inside its folder and be writable on every system the taxpayer uses.
bool IsSafeName(std::string_view name);

// True when `name`, with `adds` more bytes, is a name of at most `nameMax` bytes.
bool NameFits(std::string_view name, long adds, long nameMax);
