/*
 * Supplies XML texts paired with what reading them should give, and turns a reading into one
 * string that can be compared. The tables are split by outcome: bytes refused with a reason and a
 * line, files carrying a DTD, and text or attribute values that read as something other than what
 * is written. The last two hold fragments only, which RequestWith sets into a complete request.
 * Each table is built anew on every call, so a caller may change its copy without touching
 * another's.
 */
#pragma once

// Court's files that are unusual but legal XML, or not XML at all: the reader's tests check what each
// gives, and the comparisons with xmllint and libxml2 read every one of them again.

#include <string>
#include <vector>

#include "eeb/uEEBErrors.h"
#include "eeb/uEEBMessage.h"

namespace eeb::test {

// What the reader gives for a file: every field it read, or its message.
inline std::string ReadOutcome(const std::string& APath) {
  // Declared before the try block because the fields are put together after it, once loading has
  // succeeded.
  TEEBRequestData D;
  try {
    D = LoadRequestDataFromFile(APath);
  } catch (const Exception& E) {
    // A reading starts with "[", so this prefix keeps a refusal from being mistaken for one,
    // whatever the message says.
    return std::string("refused: ") + E.what();
  }
  std::string R;
  // The brackets make an empty field show as "[]", and a text that lands in the neighbouring field
  // changes the result: "[a][]" differs from "[][a]". The order is fixed, since outcomes are
  // compared as whole strings.
  for (const std::string* S : {&D.OriginalOwnMessageID, &D.AktenzeichenAbsenderHin, &D.AktenzeichenEmpfaengerHin,
                               &D.AbsenderHin.Value, &D.AbsenderHin.ListVersionID, &D.EmpfaengerHin.Value,
                               &D.EmpfaengerHin.ListVersionID, &D.Kurzrubrum, &D.ErstellungszeitpunktHin})
    R += "[" + *S + "]";
  R += std::to_string(static_cast<int>(D.AbsenderHin.Kind)) + std::to_string(static_cast<int>(D.EmpfaengerHin.Kind));
  // Items are added in the order they were read, so a changed order changes the outcome too.
  // Without items the string ends after the two kinds.
  for (const TEEBReportItem& I : D.ReportItems)
    R += "{" + I.Nr + "|" + I.Typ + "|" + I.DatumDesSchreibens + "|" + I.Anzeigename + "}";
  return R;
}

// A request whose short title is AKurzrubrum and whose sender carries listVersionID="AListVersion",
// both as written in the file.
inline std::string RequestWith(const std::string& AKurzrubrum, const std::string& AListVersion = "3.6") {
  // Both values go in unescaped, so a case can hold references, a CDATA section or even tags. The
  // caller must keep the result well-formed where that matters: a bare double quote in
  // AListVersion would end the attribute. Values must be UTF-8, as the declaration names it.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<tns:nachricht xmlns:tns=\"http://www.xjustiz.de\">\n"
         "  <tns:nachrichtenkopf>\n"
         "    <tns:eigeneNachrichtenID>id-1</tns:eigeneNachrichtenID>\n"
         "    <tns:auswahl_absender><tns:absender.gericht listVersionID=\"" +
         AListVersion +
         "\"><code>K1101</code></tns:absender.gericht></tns:auswahl_absender>\n"
         "  </tns:nachrichtenkopf>\n"
         "  <tns:ruecksendungEEB.erforderlich>true</tns:ruecksendungEEB.erforderlich>\n"
         "  <tns:kurzrubrum>" +
         AKurzrubrum + "</tns:kurzrubrum>\n</tns:nachricht>\n";
}

// Reason is compared with the reader's German wording, so a reworded message must be changed here
// as well.
struct TMalformedCase {
  const char* What;
  std::string Bytes;
  std::string Reason;  // as the message gives it, before ", Zeile"
  int Line;
};

inline std::vector<TMalformedCase> MalformedCases() {
  std::string ManyAttributes = "<r";
  for (int I = 0; I < 20; ++I) ManyAttributes += " a" + std::to_string(I) + "=\"" + std::to_string(I) + "\"";
  ManyAttributes += "\n a7='x'/>";
  return {
      {"two root elements", "<r/>\n<s/>", "mehr als ein Wurzelelement („s“)", 2},
      {"a duplicate attribute", "<r>\n<a x=\"1\" x='2'/></r>", "Attribut „x“ doppelt", 2},
      {"one of many attributes twice", ManyAttributes, "Attribut „a7“ doppelt", 2},
      {"an undeclared entity", "<r>\n\n<a>1&nbsp;C</a></r>", "nicht deklarierte Entität „&nbsp;“", 3},
      {"an undeclared entity in an attribute", "<r a=\"&az;\"/>", "nicht deklarierte Entität „&az;“", 1},
      {"a reference to U+0000", "<r>1 C &#0; 23/24</r>", "Zeichenreferenz „&#0;“ auf kein in XML erlaubtes Zeichen", 1},
      {"a reference to a surrogate", "<r>\n<a>\nx&#xD800;</a></r>",
       "Zeichenreferenz „&#xD800;“ auf kein in XML erlaubtes Zeichen", 3},
      {"a reference past U+10FFFF", "<r>&#x110000;</r>",
       "Zeichenreferenz „&#x110000;“ auf kein in XML erlaubtes Zeichen", 1},
      {"a reference of many digits", "<r>&#99999999999999999999999;</r>",
       "Zeichenreferenz „&#99999999999999999999999;“ auf kein in XML erlaubtes Zeichen", 1},
      {"a reference to U+FFFE", "<r a='&#xFFFE;'/>", "Zeichenreferenz „&#xFFFE;“ auf kein in XML erlaubtes Zeichen", 1},
      {"a reference to a control character", "<r>&#27;</r>",
       "Zeichenreferenz „&#27;“ auf kein in XML erlaubtes Zeichen", 1},
      {"a hexadecimal reference with a capital X", "<r>&#X41;</r>",
       "Zeichenreferenz „&#X41;“ auf kein in XML erlaubtes Zeichen", 1},
      {"a reference without digits", "<r>&#x;</r>", "Zeichenreferenz „&#x;“ auf kein in XML erlaubtes Zeichen", 1},
      {"an ampersand alone", "<r>\nMüller & Partner</r>", "„&“ ohne Entitäts- oder Zeichenreferenz", 2},
      {"an entity without its semicolon", "<r>&amp</r>", "„&“ ohne Entitäts- oder Zeichenreferenz", 1},
      {"an entity written in capitals", "<r>&LT;</r>", "nicht deklarierte Entität „&LT;“", 1},
      {"a truncated file", "<r>\n<a>x",
       "Start- und End-Tag passen nicht zusammen, oder ein Element ist nicht abgeschlossen", 2},
      {"a file cut inside a tag", "<r>\n<a x=\"1", "fehlerhaftes Attribut", 2},
      {"mismatched tags", "<r>\r\n  <a>ü</b>\r\n</r>",
       "Start- und End-Tag passen nicht zusammen, oder ein Element ist nicht abgeschlossen", 2},
      {"a less-than sign in an attribute", "<r a='<'/>", "Zeichen „<“ in einem Attributwert", 1},
      {"]]> in text", "<r>\na]]>b</r>", "„]]>“ im Text", 2},
      {"two hyphens in a comment", "<r><!-- a -- b --></r>", "„--“ in einem Kommentar", 1},
      {"a comment ending in a hyphen", "<r><!-- a ---></r>", "„--“ in einem Kommentar", 1},
      {"a character no name may hold", "<r>\n<a×/></r>", "ungültiger Name „a×“ eines Elements", 2},
      {"an element name starting with a hyphen", "<r>\n<-a/></r>", "unvollständiges oder unbekanntes Markup", 2},
      {"a name with a character of ASCII no name may hold", "<r><a$b/></r>", "fehlerhafter Start-Tag", 1},
      {"a processing instruction whose name starts with a digit", "<r><?1x?></r>",
       "fehlerhafte Verarbeitungsanweisung oder XML-Deklaration", 1},
      {"an attribute name starting with a digit", "<r><a b=\"1\" 1c=\"2\"/></r>", "fehlerhafter Start-Tag", 1},
      {"a processing instruction named xml", "<r><?xml-ok x?></r>\n<?XML version=\"1.0\"?>",
       "XML-Deklaration nicht am Anfang der Datei", 2},
      {"a declaration after white space", " \n<?xml version=\"1.0\"?><r/>", "XML-Deklaration nicht am Anfang der Datei",
       2},
      {"a declaration without version", "<?xml encoding=\"UTF-8\"?><r/>", "fehlerhafte XML-Deklaration", 1},
      {"a declaration with a wrong standalone", "<?xml version=\"1.0\" standalone=\"ja\"?><r/>",
       "fehlerhafte XML-Deklaration", 1},
      {"a declaration naming Latin-1 before UTF-8 umlauts", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>ü</r>",
       "die XML-Deklaration nennt die Kodierung „ISO-8859-1“, gelesen wird die Datei aber als UTF-8", 1},
      {"text after the root element", "<r/>\n\nText", "Text außerhalb des Wurzelelements", 3},
      {"one character after the root element", "<r/>\rJ", "Text außerhalb des Wurzelelements", 2},
      {"a reference after the root element", "<r/>&#32;", "Text außerhalb des Wurzelelements", 1},
      {"a second byte-order mark", "\xEF\xBB\xBF\xEF\xBB\xBF<r/>", "Text außerhalb des Wurzelelements", 1},
      {"a control character", "<r>\n\x1b[2J</r>", "unzulässiges Zeichen U+001B", 2},
      {"U+FFFF", "<r>\n\n\xEF\xBF\xBF</r>", "unzulässiges Zeichen U+FFFF", 3},
  };
}

// Holds no reason or line, unlike TMalformedCase, so whoever runs these cases brings the expected
// result.
struct TDoctypeCase {
  const char* What;
  std::string Bytes;
};

inline std::vector<TDoctypeCase> DoctypeCases() {
  // The place of the DTD varies along with its kind: at the very start, after an XML declaration,
  // after a comment and a processing instruction, and after the root element.
  return {
      {"an internal entity", "<!DOCTYPE r [<!ENTITY az \"9 O 99/26\">]>\n" + RequestWith("&az;")},
      {"an external entity",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>"},
      {"an external DTD", "<!-- Gericht -->\n<?pi x?>\n<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/x.dtd\"><r/>"},
      {"a DTD after the root element", "<r/><!DOCTYPE r>"},
  };
}

// Kurzrubrum fits the first parameter of RequestWith. Read is the value after one round of
// resolving, so "&amp;nbsp;" gives the text "&nbsp;" and is not resolved again.
struct TResolvedCase {
  const char* What;
  std::string Kurzrubrum;  // as written in the file
  std::string Read;        // as read
};

inline std::vector<TResolvedCase> ResolvedCases() {
  // Line ends are unified before references are resolved: a written CR becomes LF, while "&#13;"
  // stays a CR. Trimming comes last, so even referenced white space goes at the ends. The literal
  // with 8-bit controls is split because "b" is a hex digit and would be drawn into "\x9B". The
  // XInclude case closes the short title and opens a second, empty one, so that the end tag from
  // RequestWith still fits; the first title's "x" is what counts.
  return {
      {"the five predefined entities", "&lt;&gt;&amp;&apos;&quot;", "<>&'\""},
      {"decimal and hexadecimal references", "&#65;&#x42;&#x0000043;&#x20AC;&#128512;", "ABC€😀"},
      {"an escaped entity stays text", "&amp;nbsp; &amp;#0;", "&nbsp; &#0;"},
      {"a file number with a reference in it", "1 C &#49;23/24", "1 C 123/24"},
      {"brackets that do not end CDATA", "a]]b]>c] ]>", "a]]b]>c] ]>"},
      {"CR LF and a lone CR become LF", "a\r\nb\rc", "a\nb\nc"},
      {"a referenced CR stays", "a&#13;&#10;b", "a\r\nb"},
      {"references to white space trimmed at the ends", "&#32;&#9;x&#10;", "x"},
      {"a CDATA section", "<![CDATA[<&amp;>]]>", "<&amp;>"},
      {"8-bit controls are XML characters",
       "a\xC2\x85\xC2\x9B"
       "b",
       "a\xC2\x85\xC2\x9B"
       "b"},
      {"an XInclude element beside the text is not followed",
       "x</tns:kurzrubrum><xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"/etc/passwd\"/>"
       "<tns:kurzrubrum>",
       "x"},
  };
}

// Written fits RequestWith's second parameter and lands between double quotes, which is why a
// quote in it is written as "&quot;".
struct TAttributeCase {
  const char* What;
  std::string Written;
  std::string Read;
};

// Attribute values are normalised: white space written as such becomes a space, a reference keeps it.
inline std::vector<TAttributeCase> AttributeCases() {
  // CR LF becomes a single LF before it turns into a space, so "c\r\nd" reads "c d" with one
  // space, not two.
  return {
      {"tab, LF, CR LF written", "a\tb\nc\r\nd", "a b c d"},
      {"referenced white space", "a&#9;b&#10;c&#13;d", "a\tb\nc\rd"},
      {"entities", "&lt;3.6&gt; &amp; &quot;x&quot;", "<3.6> & \"x\""},
  };
}

}  // namespace eeb::test
