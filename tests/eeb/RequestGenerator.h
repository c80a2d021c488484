/*
 * Builds one large request in memory: a fixed header, then one record per document, then the
 * closing tags. The text depends on ACount alone, so a test can work out the expected values of a
 * document from its number. The caller gets the finished string and writes it to a file itself if
 * it needs one.
 */
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace eeb::test {

// An XJustiz 3.6.2 request from the court K1101 with ACount documents of about 1 KB each, every one
// asking for an acknowledgement. Document I (from 1) has number I and the display name
// "Schriftsatz I vom 14.03.2024".
inline std::string GeneratedRequest(std::size_t ACount) {
  std::string R;
  // Spares repeated reallocation of a big string: 100000 documents reserve 102401200 bytes. It is
  // an estimate, not a limit, and the string still grows if the text is longer.
  R.reserve(1200 + ACount * 1024);
  // Starts with the UTF-8 byte order mark. The header leaves the root element and
  // schriftgutobjekte open for the records.
  R += "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
       "<tns:nachricht.gds.uebermittlungSchriftgutobjekte.0005005 xmlns:tns=\"http://www.xjustiz.de\">\r\n"
       "    <tns:nachrichtenkopf xjustizVersion=\"3.6.2\">\r\n"
       "        <tns:erstellungszeitpunkt>2024-03-14T10:12:00+01:00</tns:erstellungszeitpunkt>\r\n"
       "        <tns:absender>\r\n"
       "            <tns:informationen>\r\n"
       "                <tns:auswahl_kommunikationspartner>\r\n"
       "                    <tns:gericht listVersionID=\"3.6\">\r\n"
       "                        <code>K1101</code>\r\n"
       "                    </tns:gericht>\r\n"
       "                </tns:auswahl_kommunikationspartner>\r\n"
       "            </tns:informationen>\r\n"
       "            <tns:aktenzeichen>1 C 23/24</tns:aktenzeichen>\r\n"
       "            <tns:eigeneNachrichtenID>a0512833-9ead-42ff-849b-e26839529acb</tns:eigeneNachrichtenID>\r\n"
       "        </tns:absender>\r\n"
       "        <tns:empfaenger>\r\n"
       "            <tns:informationen>\r\n"
       "                <tns:auswahl_kommunikationspartner>\r\n"
       "                    <tns:sonstige>Kanzlei Mustermann &amp; Partner</tns:sonstige>\r\n"
       "                </tns:auswahl_kommunikationspartner>\r\n"
       "            </tns:informationen>\r\n"
       "            <tns:auswahl_aktenzeichen>\r\n"
       "                <tns:aktenzeichen.freitext>AZ-1</tns:aktenzeichen.freitext>\r\n"
       "            </tns:auswahl_aktenzeichen>\r\n"
       "        </tns:empfaenger>\r\n"
       "    </tns:nachrichtenkopf>\r\n"
       "    <tns:grunddaten>\r\n"
       "        <tns:verfahrensdaten>\r\n"
       "            <tns:kurzrubrum>Müller ./. Schulze</tns:kurzrubrum>\r\n"
       "        </tns:verfahrensdaten>\r\n"
       "    </tns:grunddaten>\r\n"
       "    <tns:schriftgutobjekte>\r\n";
  // Reused for each record. It must hold a whole record plus the final zero byte, so enlarge it
  // when the template below grows.
  char Buf[1200];
  for (std::size_t I = 1; I <= ACount; ++I) {
    const int N = std::snprintf(
        Buf, sizeof Buf,
        "        <tns:dokument>\r\n"
        "            <tns:identifikation>\r\n"
        "                <tns:id>5f1d7c2e-3b4a-4c6d-8e9f-%012zu</tns:id>\r\n"
        "                <tns:nummerImUebergeordnetenContainer>%zu</tns:nummerImUebergeordnetenContainer>\r\n"
        "            </tns:identifikation>\r\n"
        "            <tns:datumDesSchreibens>2024-03-14</tns:datumDesSchreibens>\r\n"
        "            <tns:xjustiz.fachspezifischeDaten>\r\n"
        "                <tns:dokumentklasse listVersionID=\"1.4\">\r\n"
        "                    <code>001</code>\r\n"
        "                </tns:dokumentklasse>\r\n"
        "                <tns:anzeigename>Schriftsatz %zu vom 14.03.2024</tns:anzeigename>\r\n"
        "                <tns:vertraulichkeit>Nur für Beteiligte &amp; Vertreter.</tns:vertraulichkeit>\r\n"
        "                <tns:datei>\r\n"
        "                    <tns:dateiname>Schriftsatz_%06zu.pdf</tns:dateiname>\r\n"
        "                    <tns:bestandteil>\r\n"
        "                        <code>001</code>\r\n"
        "                    </tns:bestandteil>\r\n"
        "                </tns:datei>\r\n"
        "                <tns:ruecksendungEEB.erforderlich>true</tns:ruecksendungEEB.erforderlich>\r\n"
        "            </tns:xjustiz.fachspezifischeDaten>\r\n"
        "        </tns:dokument>\r\n",
        I, I, I, I);
    // N is the length of the full record even if the buffer had cut it off, so this append relies
    // on N being below 1200.
    R.append(Buf, static_cast<std::size_t>(N));
  }
  // Closes the two elements the header left open, innermost first.
  R += "    </tns:schriftgutobjekte>\r\n"
       "</tns:nachricht.gds.uebermittlungSchriftgutobjekte.0005005>\r\n";
  return R;
}

}  // namespace eeb::test
