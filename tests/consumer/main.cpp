/*
 * Joins an escaped text and a converted date, and exits with 0 only if both match.
 */
#include <iostream>

#include "eeb/uEEBService.h"
#include "pdf/uEEBPdfBuilder.h"

int main() {
  const std::string Text = eeb::XmlEscape("<a&b>") + " " + eeb::IsoDateToGermanDate("2024-03-15");
  std::cout << Text << "\n";
  return Text == "&lt;a&amp;b&gt; 15.03.2024" ? 0 : 1;
}
