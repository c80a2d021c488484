#include "eeb/uXJustizSchema.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlregexp.h>
#include <libxml/xmlschemas.h>

#include "eeb/uEEBErrors.h"
#include "eeb/uEmbeddedFiles.h"
#include "eeb/uText.h"
#include "eeb/uUtf8.h"
#include "eeb/uXJustiz.h"

namespace eeb {

namespace {

// The schema's files are named by this made-up scheme, so its includes resolve among themselves and
// never reach the file system or the network.
constexpr std::string_view SchemaUrlPrefix = "tandor-eeb-schema:/";
constexpr const char* DinTypesFile = "din-norm-91379-datatypes.xsd";
constexpr const char* DinTypeNames[] = {"datatypeC", "datatypeD"};
constexpr int DinTypeCount = 2;

std::span<const TEmbeddedFile> SchemaFilesOf(const TXJustizVersion& AVersion) {
  return AVersion.SchemaFiles ? AVersion.SchemaFiles() : BuiltInSchemaFiles();
}

// A file of the version's schema, by its name in the folder.
std::string SchemaFileName(const TXJustizVersion& AVersion, std::string_view AFile) {
  return std::string(AVersion.SchemaFolder) + "/" + std::string(AFile);
}

const TEmbeddedFile* FindSchemaFile(std::span<const TEmbeddedFile> AFiles, std::string_view AName) {
  for (const TEmbeddedFile& F : AFiles)
    if (AName == F.Name) return &F;
  return nullptr;
}

// While we parse, only the files of the schema being read may be loaded; everybody else in the process
// keeps the loader they had.
thread_local bool OurParse = false;
thread_local std::span<const TEmbeddedFile> OurFiles;
xmlExternalEntityLoader OtherLoader = nullptr;

class TOurParse {
public:
  explicit TOurParse(std::span<const TEmbeddedFile> AFiles = {}) {
    OurParse = true;
    OurFiles = AFiles;
  }
  ~TOurParse() {
    OurParse = false;
    OurFiles = {};
  }
  TOurParse(const TOurParse&) = delete;
  TOurParse& operator=(const TOurParse&) = delete;
};

xmlParserInputPtr LoadEmbedded(const char* AUrl, const char* AId, xmlParserCtxtPtr ACtxt) {
  const std::string_view Url = AUrl ? AUrl : "";
  if (!Url.starts_with(SchemaUrlPrefix)) return OurParse || !OtherLoader ? nullptr : OtherLoader(AUrl, AId, ACtxt);
  const TEmbeddedFile* File = FindSchemaFile(OurFiles, Url.substr(SchemaUrlPrefix.size()));
  if (!File) return nullptr;
  xmlParserInputBufferPtr Buffer = xmlParserInputBufferCreateMem(reinterpret_cast<const char*>(File->Data),
                                                                 static_cast<int>(File->Size), XML_CHAR_ENCODING_NONE);
  if (!Buffer) return nullptr;
  xmlParserInputPtr Input = xmlNewIOInputStream(ACtxt, Buffer, XML_CHAR_ENCODING_NONE);
  if (!Input) {
    xmlFreeParserInputBuffer(Buffer);
    return nullptr;
  }
  Input->filename = reinterpret_cast<char*>(xmlStrdup(BAD_CAST AUrl));  // the base of further includes
  return Input;
}

// The first error libxml2 reports, in words a reader can follow.
struct TFirstError {
  bool Set = false;
  int Code = 0;
  int Line = 0;
  std::string Message, Element, Attribute;
};

void KeepFirstError(void* AUser, xmlErrorPtr AError) {
  auto& E = *static_cast<TFirstError*>(AUser);
  if (E.Set || !AError || AError->level < XML_ERR_ERROR) return;
  E.Set = true;
  E.Code = AError->code;
  E.Line = AError->line;
  E.Message = TrimControl(AError->message ? AError->message : "");
  auto* Node = static_cast<xmlNodePtr>(AError->node);
  if (Node && Node->type == XML_ATTRIBUTE_NODE) {
    E.Attribute = reinterpret_cast<const char*>(Node->name);
    Node = Node->parent;
  }
  if (Node && Node->name) E.Element = reinterpret_cast<const char*>(Node->name);
}

std::string TechnicalDetail(const TFirstError& E) {
  return E.Line > 0 ? "Zeile " + std::to_string(E.Line) + ": " + E.Message : E.Message;
}

const char* ReasonOf(int ACode) {
  switch (ACode) {
    case XML_SCHEMAV_CVC_ENUMERATION_VALID: return "der Wert ist in der Codeliste nicht vorgesehen";
    case XML_SCHEMAV_CVC_PATTERN_VALID: return "der Wert hat nicht die vorgeschriebene Form";
    case XML_SCHEMAV_ELEMENT_CONTENT:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_4:
    case XML_SCHEMAV_CVC_ELT_1: return "ein Element fehlt oder steht an falscher Stelle";
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_4: return "ein vorgeschriebenes Attribut fehlt";
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_1:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_2: return "ein Attribut ist nicht erlaubt";
    case XML_SCHEMAV_CVC_ATTRIBUTE_4:
    case XML_SCHEMAV_CVC_AU:
    case XML_SCHEMAV_CVC_ELT_5_2_2_1:
    case XML_SCHEMAV_CVC_ELT_5_2_2_2_1:
    case XML_SCHEMAV_CVC_ELT_5_2_2_2_2: return "der Wert weicht vom vorgeschriebenen festen Wert ab";
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_1:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_2:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_3: return "der Wert hat nicht den vorgeschriebenen Datentyp";
    default: return "der Inhalt entspricht nicht dem Schema";
  }
}

std::string WhereOf(const TFirstError& E) {
  if (E.Element.empty()) return "Die Nachricht";
  if (E.Attribute.empty()) return "Element „" + E.Element + "“";
  return "Attribut „" + E.Attribute + "“ des Elements „" + E.Element + "“";
}

template <typename T, void (*Free)(T*)>
struct TFreer {
  void operator()(T* P) const { Free(P); }
};
using TDoc = std::unique_ptr<xmlDoc, TFreer<xmlDoc, xmlFreeDoc>>;
using TParserCtxt = std::unique_ptr<xmlParserCtxt, TFreer<xmlParserCtxt, xmlFreeParserCtxt>>;
using TValidCtxt = std::unique_ptr<xmlSchemaValidCtxt, TFreer<xmlSchemaValidCtxt, xmlSchemaFreeValidCtxt>>;
using TSchemaParserCtxt = std::unique_ptr<xmlSchemaParserCtxt, TFreer<xmlSchemaParserCtxt, xmlSchemaFreeParserCtxt>>;

constexpr std::string_view DetailJoin = "\r\n\r\nTechnische Angabe: ";

[[noreturn]] void SchemaLoadFailed(std::string_view AVersion, const std::string& ADetail) {
  throw EEEBServiceError(TEEBErrorKind::ekOther,
                         "Das XJustiz-Schema " + std::string(AVersion) +
                             " konnte nicht geladen werden; die Rückmeldung wurde nicht erstellt.",
                         ADetail, DetailJoin);
}

// A document of ours, parsed without network and without loading anything it names. Its tree is only
// read, never changed, so short texts may be stored in their nodes (fewer allocations). Our documents
// declare UTF-8, which the parser then reads as it is, without passing it through a converter. Without
// libxml2's limits on sizes (a text over 10 MB, say a long refusal): they guard against hostile input,
// and this is our own, which must never be judged malformed for being large.
TDoc ParseOwnDocument(std::string_view AText, const char* AName, TFirstError& AError) {
  // A parser of its own each time: one kept per thread crashed on Windows when its thread ended.
  const TParserCtxt Ctxt(xmlNewParserCtxt());
  if (!Ctxt) throw Exception("Out of memory");
  TDoc Doc(xmlCtxtReadMemory(
      Ctxt.get(), AText.data(), static_cast<int>(AText.size()), AName, nullptr,
      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT | XML_PARSE_HUGE));
  if (!Doc) KeepFirstError(&AError, xmlCtxtGetLastError(Ctxt.get()));
  return Doc;
}

// The pattern the schema gives a simple type, read from the schema's own text.
std::string PatternOfType(xmlNodePtr ASchema, const char* ATypeName) {
  for (xmlNodePtr T = ASchema ? ASchema->children : nullptr; T; T = T->next) {
    if (T->type != XML_ELEMENT_NODE || !xmlStrEqual(T->name, BAD_CAST "simpleType")) continue;
    xmlChar* Name = xmlGetProp(T, BAD_CAST "name");
    const bool Wanted = Name && xmlStrEqual(Name, BAD_CAST ATypeName);
    xmlFree(Name);
    if (!Wanted) continue;
    for (xmlNodePtr R = T->children; R; R = R->next)
      for (xmlNodePtr P = R->type == XML_ELEMENT_NODE ? R->children : nullptr; P; P = P->next)
        if (P->type == XML_ELEMENT_NODE && xmlStrEqual(P->name, BAD_CAST "pattern")) {
          xmlChar* Value = xmlGetProp(P, BAD_CAST "value");
          std::string Pattern = Value ? reinterpret_cast<const char*>(Value) : "";
          xmlFree(Value);
          return Pattern;
        }
  }
  return {};
}

// libxml2 made ready once per process, with our loader serving the built-in files.
void PrepareLibxml() {
  static const bool Prepared = [] {
    xmlInitParser();
    OtherLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(LoadEmbedded);
    return true;
  }();
  (void)Prepared;
}

// Each version's schema, read once per process from its files when the first message in it is checked.
class TSchemaStore {
public:
  static xmlSchemaPtr Schema(const TXJustizVersion& AVersion) {
    static TSchemaStore Store;
    const std::lock_guard Lock(Store.FMutex);
    // Versions are told apart by their files; a failed load throws, and the next call tries again.
    xmlSchemaPtr& Schema = Store.FSchemas[{SchemaFilesOf(AVersion).data(), std::string(AVersion.SchemaFolder)}];
    if (!Schema) Schema = Load(AVersion);
    return Schema;
  }
  TSchemaStore() = default;
  ~TSchemaStore() {
    for (auto& [Key, Schema] : FSchemas) xmlSchemaFree(Schema);
  }
  TSchemaStore(const TSchemaStore&) = delete;
  TSchemaStore& operator=(const TSchemaStore&) = delete;

private:
  std::mutex FMutex;
  std::map<std::pair<const TEmbeddedFile*, std::string>, xmlSchemaPtr> FSchemas;

  static xmlSchemaPtr Load(const TXJustizVersion& AVersion) {
    if (!AVersion.Writable()) SchemaLoadFailed(AVersion.Name, "keine Schemadateien");
    PrepareLibxml();
    const TOurParse Guard(SchemaFilesOf(AVersion));
    TFirstError Error;
    const std::string Url = std::string(SchemaUrlPrefix) + SchemaFileName(AVersion, ReturnMessageSchemaFile);
    TSchemaParserCtxt Ctxt(xmlSchemaNewParserCtxt(Url.c_str()));
    if (!Ctxt) SchemaLoadFailed(AVersion.Name, "");
    xmlSchemaSetParserStructuredErrors(Ctxt.get(), KeepFirstError, &Error);
    xmlSchemaPtr Schema = xmlSchemaParse(Ctxt.get());
    if (!Schema) SchemaLoadFailed(AVersion.Name, TechnicalDetail(Error));
    return Schema;
  }
};

// The DIN 91379 datatypes are a standard of their own; the newest version's copy of them is read.
const TXJustizVersion& DinTypesVersion() {
  const TXJustizVersion* R = nullptr;
  for (const TXJustizVersion& V : XJustizVersions)
    if (V.Writable()) R = &V;
  return *R;
}

// A pattern of the form "(...)*": one group, repeated. Its values are exactly the runs of values of the
// group, so any run of characters that each match alone matches too.
bool IsRepeatedGroup(std::string_view APattern) {
  if (!APattern.starts_with('(') || !APattern.ends_with(")*")) return false;
  int Depth = 0, InClass = 0;
  for (std::size_t I = 0; I + 1 < APattern.size(); ++I) {
    const char C = APattern[I];
    if (C == '\\') {
      ++I;  // an escaped character stands for itself
    } else if (C == '[') {
      ++InClass;  // classes nest where one is subtracted from another
    } else if (InClass > 0) {
      if (C == ']') --InClass;
    } else if (C == '(') {
      ++Depth;
    } else if (C == ')' && --Depth == 0) {
      return I == APattern.size() - 2;  // the first group ends only at the end
    }
  }
  return false;
}

// Whether every text of printable ASCII is a value of APattern: it is a repeated group that each of these
// characters matches alone. Most texts are such; they then need no run of the automaton.
bool MatchesAnyPrintableAscii(const std::string& APattern, xmlRegexpPtr ACompiled) {
  if (!IsRepeatedGroup(APattern)) return false;
  for (char C = ' '; IsPrintableAscii(C); ++C) {
    const char One[] = {C, '\0'};
    if (xmlRegexpExec(ACompiled, BAD_CAST One) != 1) return false;
  }
  return true;
}

// The DIN 91379 patterns, read once per process when the first text is fitted; a writer that fits
// texts does not need the whole schema.
class TDinPatternStore {
public:
  static xmlRegexpPtr Pattern(TDinType AType) { return Store().FPatterns[static_cast<int>(AType)]; }
  static bool TakesAnyPrintableAscii(TDinType AType) { return Store().FAnyPrintableAscii[static_cast<int>(AType)]; }
  ~TDinPatternStore() { Release(); }
  TDinPatternStore(const TDinPatternStore&) = delete;
  TDinPatternStore& operator=(const TDinPatternStore&) = delete;

private:
  xmlRegexpPtr FPatterns[DinTypeCount] = {};
  bool FAnyPrintableAscii[DinTypeCount] = {};

  static TDinPatternStore& Store() {
    static TDinPatternStore Store;  // a failed load throws, and the next call tries again
    return Store;
  }

  TDinPatternStore() {
    PrepareLibxml();
    try {
      Load();
    } catch (...) {
      Release();
      throw;
    }
  }

  void Release() {
    for (xmlRegexpPtr& R : FPatterns) {
      if (R) xmlRegFreeRegexp(R);
      R = nullptr;
    }
  }

  void Load() {
    const TOurParse Guard;
    const TXJustizVersion& Version = DinTypesVersion();
    const TEmbeddedFile* File = FindSchemaFile(BuiltInSchemaFiles(), SchemaFileName(Version, DinTypesFile));
    if (!File) SchemaLoadFailed(Version.Name, std::string(DinTypesFile) + " fehlt");
    TFirstError Error;
    const TDoc Doc = ParseOwnDocument(File->Text(), DinTypesFile, Error);
    if (!Doc) SchemaLoadFailed(Version.Name, TechnicalDetail(Error));
    for (int I = 0; I < DinTypeCount; ++I) {
      const std::string Pattern = PatternOfType(xmlDocGetRootElement(Doc.get()), DinTypeNames[I]);
      FPatterns[I] = Pattern.empty() ? nullptr : xmlRegexpCompile(BAD_CAST Pattern.c_str());
      if (!FPatterns[I]) SchemaLoadFailed(Version.Name, std::string("Muster von ") + DinTypeNames[I]);
      FAnyPrintableAscii[I] = MatchesAnyPrintableAscii(Pattern, FPatterns[I]);
    }
  }
};

}  // namespace

bool IsDinTypeValue(std::string_view AText, TDinType AType) {
  if (IsPrintableAscii(AText) && TDinPatternStore::TakesAnyPrintableAscii(AType)) return true;
  // libxml2 reads up to the first zero byte, takes a broken UTF-8 byte for some character and complains on
  // standard error about U+FFFE and U+FFFF; none of them is a character of any datatype.
  constexpr std::string_view NonCharacters[] = {std::string_view("\0", 1), "\xEF\xBF\xBE", "\xEF\xBF\xBF"};
  for (const std::string_view C : NonCharacters)
    if (AText.find(C) != std::string_view::npos) return false;
  if (!IsValidUtf8(AText)) return false;
  const std::string Text(AText);
  return xmlRegexpExec(TDinPatternStore::Pattern(AType), BAD_CAST Text.c_str()) == 1;
}

void LoadXJustizSchema(const TXJustizVersion& AVersion) {
  TDinPatternStore::Pattern(TDinType::dtC);
  TSchemaStore::Schema(AVersion);
}

void ValidateReturnMessage(std::string_view AXml) { ValidateReturnMessage(AXml, AnswerVersionFor({}, NowLocal())); }

void ValidateReturnMessage(std::string_view AXml, const TXJustizVersion& AVersion) {
  const xmlSchemaPtr Schema = TSchemaStore::Schema(AVersion);
  const TOurParse Guard;
  TFirstError Error;
  const TDoc Doc = ParseOwnDocument(AXml, "rueckmeldung.xml", Error);
  if (!Doc)
    throw EEEBServiceError(TEEBErrorKind::ekSchemaRejected,
                           "Die Rückmeldung ist kein wohlgeformtes XML und wurde nicht gespeichert.",
                           TechnicalDetail(Error), DetailJoin);

  const TValidCtxt Ctxt(xmlSchemaNewValidCtxt(Schema));
  if (!Ctxt) throw Exception("Out of memory");
  xmlSchemaSetValidStructuredErrors(Ctxt.get(), KeepFirstError, &Error);
  if (xmlSchemaValidateDoc(Ctxt.get(), Doc.get()) == 0) return;
  throw EEEBServiceError(TEEBErrorKind::ekSchemaRejected,
                         "Die Rückmeldung entspricht nicht dem XJustiz-Schema " + std::string(AVersion.Name) +
                             " und wurde nicht gespeichert: " + WhereOf(Error) + ": " + ReasonOf(Error.Code) + ".",
                         TechnicalDetail(Error), DetailJoin);
}

}  // namespace eeb
