#pragma once

// What the fuzz targets share: a scratch folder in memory, the properties every answer must have,
// and the one rule of what a reader finds for the text we write.

#include <string>
#include <string_view>

#include "eeb/uEEBRecords.h"

namespace eeb::fuzz {

// Once per run: libxml2 ready, and a fixed time zone so that times do not depend on the machine.
void InitialiseRun();

// Stops the run with a message when a property fails; libFuzzer keeps the input.
void Require(bool ACondition, const char* AWhat);

// A file of that name in this process's scratch folder (in /dev/shm when there is one).
std::string ScratchPath(const std::string& AName);
void WriteScratch(const std::string& APath, std::string_view ABytes);
std::string ReadScratch(const std::string& APath);

// The text a reader of our message finds in an element (or attribute) for a value we gave the writer.
std::string ExpectedElementText(std::string_view AValue);
std::string ExpectedAttributeValue(std::string_view AValue);

// The return message is well-formed XML with namespaces, and every value of AData and AOptions reads
// back from it as ExpectedElementText promises.
void CheckReturnMessage(const std::string& AXml, const TEEBRequestData& AData, const TEEBCreateOptions& AOptions);

// Every string literal of the page is balanced and followed by its operator, the stream length and
// every cross-reference offset point where they should.
void CheckPdf(const std::string& APdf);

}  // namespace eeb::fuzz
