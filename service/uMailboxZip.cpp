// The court's message inside a mailbox export, read with libzip: the ZIP file is read once, its message
// put into a private temporary file for the reader and removed again.

#include "eeb/uMailboxZip.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "eeb/uEEBErrors.h"
#include "eeb/uEEBRequestReader.h"
#include "eeb/uFileInput.h"
#include "eeb/uPath.h"
#include "eeb/uXJustiz.h"
#include "service/uPrivateTempFile.h"

namespace eeb {

namespace {

// The reader refuses larger messages; nothing larger is unpacked for it.
constexpr zip_uint64_t MaxMessageBytes = zip_uint64_t{256} << 20;
// A ZIP file of the mailbox holds the message and its documents: far below this.
constexpr std::size_t MaxZipBytes = std::size_t{1} << 30;

[[noreturn]] void Refuse(const std::string& APath, const std::string& AWhy) {
  throw EEEBServiceError("Die ZIP-Datei " + APath + " " + AWhy, TEEBErrorKind::ekMalformedRequest);
}

struct TZipClose {
  void operator()(zip_t* AZip) const { zip_discard(AZip); }
};

// The entry named xjustiz_nachricht.xml nearest the top; none when there is none.
std::optional<zip_uint64_t> MessageEntry(zip_t* AZip) {
  std::optional<zip_uint64_t> Best;
  std::size_t BestDepth = 0;
  const zip_int64_t Count = zip_get_num_entries(AZip, 0);
  for (zip_int64_t I = 0; I < Count; ++I) {
    const char* Name = zip_get_name(AZip, static_cast<zip_uint64_t>(I), 0);
    if (!Name) continue;
    const std::string_view N(Name);
    if (!SameTextAscii(FileNamePart(N), MessageFileName)) continue;
    const std::size_t Depth = static_cast<std::size_t>(std::count(N.begin(), N.end(), '/'));
    if (!Best || Depth < BestDepth) {
      Best = static_cast<zip_uint64_t>(I);
      BestDepth = Depth;
    }
  }
  return Best;
}

std::string Unpacked(zip_t* AZip, zip_uint64_t AEntry, const std::string& APath) {
  zip_stat_t Stat;
  zip_stat_init(&Stat);
  if (zip_stat_index(AZip, AEntry, 0, &Stat) != 0 || !(Stat.valid & ZIP_STAT_SIZE)) Refuse(APath, "ist beschädigt.");
  if (Stat.size > MaxMessageBytes) Refuse(APath, "enthält eine unplausibel große xjustiz_nachricht.xml.");
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> File(zip_fopen_index(AZip, AEntry, 0), zip_fclose);
  if (!File) Refuse(APath, "ist beschädigt oder verschlüsselt.");
  std::string Bytes(static_cast<std::size_t>(Stat.size), '\0');
  zip_uint64_t Got = 0;
  while (Got < Stat.size) {
    const zip_int64_t N = zip_fread(File.get(), Bytes.data() + Got, Stat.size - Got);
    if (N <= 0) Refuse(APath, "ist beschädigt.");
    Got += static_cast<zip_uint64_t>(N);
  }
  return Bytes;
}

// The reader's message names the file it read: the ZIP file's message, not the temporary file.
std::string NamedAsInZip(std::string AMessage, const std::string& ATemp, const std::string& AZip) {
  const std::string Name = AZip + " (" + std::string(MessageFileName) + ")";
  for (std::size_t At; (At = AMessage.find(ATemp)) != std::string::npos;) AMessage.replace(At, ATemp.size(), Name);
  return AMessage;
}

}  // namespace

TEEBRequestData LoadRequestDataFromZip(const std::string& APath, TFingerprint* AFingerprint) {
  const TFileBytes Zip = ReadAllBytes(APath, MaxZipBytes, [](std::string_view) {});
  if (Zip.Size > MaxZipBytes) Refuse(APath, "ist unplausibel groß.");
  if (AFingerprint) *AFingerprint = FingerprintOf(Zip.View());
  zip_error_t Error;
  zip_error_init(&Error);
  zip_source_t* Source = zip_source_buffer_create(Zip.Data.get(), Zip.Size, 0, &Error);
  if (!Source) Refuse(APath, "kann nicht gelesen werden.");
  std::unique_ptr<zip_t, TZipClose> Archive(zip_open_from_source(Source, ZIP_RDONLY, &Error));
  zip_error_fini(&Error);
  if (!Archive) {
    zip_source_free(Source);
    Refuse(APath, "ist keine lesbare ZIP-Datei.");
  }
  const std::optional<zip_uint64_t> Entry = MessageEntry(Archive.get());
  if (!Entry) Refuse(APath, "enthält keine Datei xjustiz_nachricht.xml.");
  const TPrivateTempFile Temp(Unpacked(Archive.get(), *Entry, APath));
  try {
    return LoadRequestDataFromFile(Temp.Path());
  } catch (const Exception& E) {
    throw EEEBServiceError(NamedAsInZip(E.what(), Temp.Path(), APath), E.Kind());
  }
}

}  // namespace eeb
