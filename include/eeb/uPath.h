#pragma once

#include <string>
#include <string_view>

namespace eeb {

// The folder part of a path up to and including its last separator ("/", on Windows also "\\"), or ""
// when it names no folder.
std::string FolderPart(std::string_view APath);
// The file's name: what follows the last separator ("/", on Windows also "\\"): on Linux a backslash is
// part of a name, as the writer and the file system treat it.
std::string_view FileNamePart(std::string_view APath);
// The report's path beside the return message: the message's path with its extension (after the last
// dot of the name) replaced by "pdf", or ".pdf" appended to a name without one.
std::string ReportFileNameFor(std::string_view AXmlFile);
// AName inside the folder AFolder, joined by the separator the folder's path already uses (the system's
// own when it has none), so that a path shown to the user never mixes "/" and "\"; none is added after
// a trailing one.
std::string JoinPath(std::string_view AFolder, std::string_view AName);

// A name made from the court's data, safe as a file or folder name on both systems: Windows' reserved
// device names (CON, PRN, AUX, NUL, COM0-COM9, LPT0-LPT9, in any case and with any extension) get an "_"
// after the part before the first dot ("nul.xml" becomes "nul_.xml"); every other name stays as it is.
std::string NoDeviceName(std::string_view AName);

}  // namespace eeb
