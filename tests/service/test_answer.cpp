// The rules of a good answer, once for every front end: what CheckAnswer says in which order, and what
// CreateAnswer writes, refuses and removes.
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "eeb/uEEBService.h"
#include "tests/support/TestSupport.h"

namespace eeb::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using K = TEEBErrorKind;
using Q = TEEBQuestionKind;

// The sample's court created its message on 14.03.2024; "today" is fixed for the questions.
const TDateTime Today = EncodeDateTime({.Year = 2026, .Month = 12, .Day = 16});
const TDateTime BeforeMessage = EncodeDateTime({.Year = 2024, .Month = 3, .Day = 13});
constexpr double NoDate = std::numeric_limits<double>::quiet_NaN();

TEEBCreateOptions Confirmation(TDateTime ADate, bool ACreatePdf = true) {
  TEEBCreateOptions O = TEEBCreateOptions::Default();
  O.ReceiptDate = ADate;
  O.CreatePdf = ACreatePdf;
  return O;
}

TEEBCreateOptions Refusing(const char* ACode, const char* AText, TDateTime ADate = Today) {
  TEEBCreateOptions O = Refusal(ACode, AText);
  O.ReceiptDate = ADate;
  O.CreatePdf = true;
  return O;
}

class Answer : public TTempDirTest {
protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    Input = Path("in/anforderung.xml");
    WriteBytes(Input, ReadBytes(SampleRequest));
  }
  TEEBOutput Out(const std::string& AName = "xjustiz_nachricht.xml") const { return OutputAt(Path("out/" + AName)); }
  std::string Input;
};

struct TCheckCase {
  const char* Name;
  bool WithRequest;
  TEEBCreateOptions Decision;
  const char* XmlName;                      // below out/; "" for none; "@input" for the court's file
  std::vector<const char*> Existing;        // below out/, there before
  std::vector<TEEBErrorKind> Errors;        // in order
  std::vector<TEEBQuestionKind> Questions;  // in order
};

void PrintTo(const TCheckCase& C, std::ostream* AOut) { *AOut << C.Name; }

class AnswerChecks : public Answer, public ::testing::WithParamInterface<TCheckCase> {};

TEST_P(AnswerChecks, ErrorsThenQuestionsInTheWindowsOrder) {
  const TCheckCase& C = GetParam();
  for (const char* E : C.Existing) WriteBytes(Path(std::string("out/") + E), "earlier");
  const std::string Name = C.XmlName;
  const TEEBOutput Output = Name == "@input" ? OutputAt(Input) : Name.empty() ? TEEBOutput{} : Out(Name);
  const std::string Before = Listing();
  const TEEBRequest Request = ReadRequest(Input);
  const TEEBRequest* Chosen = C.WithRequest ? &Request : nullptr;

  const TEEBCheck Check = CheckAnswer(Chosen, C.Decision, Output, Today);
  std::vector<TEEBErrorKind> Errors;
  for (const TEEBError& E : Check.Errors) Errors.push_back(E.Kind);
  std::vector<TEEBQuestionKind> Questions;
  for (const TEEBQuestion& Q : Check.Questions) Questions.push_back(Q.Kind);
  EXPECT_THAT(Errors, ElementsAreArray(C.Errors));
  EXPECT_THAT(Questions, ElementsAreArray(C.Questions));

  // Before the save dialog the same decision errors show, and nothing of the output.
  const TEEBCheck Early = CheckDecision(Chosen, C.Decision);
  EXPECT_TRUE(Early.Questions.empty());
  ASSERT_LE(Early.Errors.size(), Check.Errors.size());
  for (std::size_t I = 0; I < Early.Errors.size(); ++I) EXPECT_EQ(Early.Errors[I].Text, Check.Errors[I].Text);

  // Creating refuses with the first error and writes nothing.
  if (!C.Errors.empty() && C.WithRequest) {
    try {
      CreateAnswer(Request, C.Decision, Output, NewRun());
      ADD_FAILURE() << "written";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Kind(), C.Errors.front());
      EXPECT_EQ(E.what(), Check.Errors.front().Text);
    }
  }
  EXPECT_EQ(Listing(), Before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnswerChecks,
    ::testing::Values(
        TCheckCase{"GoodConfirmation", true, Confirmation(Today), "xjustiz_nachricht.xml", {}, {}, {}},
        TCheckCase{"NoRequestChosen", false, Confirmation(Today), "xjustiz_nachricht.xml", {}, {K::ekNoInput}, {}},
        TCheckCase{"ConfirmationWithoutValidDate",
                   true,
                   Confirmation(NoDate),
                   "xjustiz_nachricht.xml",
                   {},
                   {K::ekInvalidReceiptDate},
                   {}},
        // A refusal carries no receipt date: neither its validity nor its plausibility counts.
        TCheckCase{"RefusalIgnoresTheDate", true, Refusing("1", "", NoDate), "xjustiz_nachricht.xml", {}, {}, {}},
        TCheckCase{
            "RefusalNeverAsksAboutTheDate", true, Refusing("1", "", Today + 3), "xjustiz_nachricht.xml", {}, {}, {}},
        TCheckCase{"NoReasonChosen", true, Refusing("", ""), "xjustiz_nachricht.xml", {}, {K::ekNoRefusalReason}, {}},
        TCheckCase{"UnknownReason", true, Refusing("9", ""), "xjustiz_nachricht.xml", {}, {K::ekNoRefusalReason}, {}},
        TCheckCase{"OtherWithoutText",
                   true,
                   Refusing("4", " \r\n "),
                   "xjustiz_nachricht.xml",
                   {},
                   {K::ekRefusalTextMissing},
                   {}},
        TCheckCase{"CharacterOutsideTheSet",
                   true,
                   Refusing("2", "Ж"),
                   "xjustiz_nachricht.xml",
                   {},
                   {K::ekCharacterNotAllowed},
                   {}},
        TCheckCase{"NoOutput", true, Confirmation(Today), "", {}, {K::ekNoOutputFile}, {}},
        TCheckCase{"ReportIsTheMessage", true, Confirmation(Today), "antwort.pdf", {}, {K::ekReportIsMessage}, {}},
        TCheckCase{"OutputIsTheCourtsFile", true, Confirmation(Today, false), "@input", {}, {K::ekOutputIsRequest}, {}},
        TCheckCase{"DecisionErrorsComeBeforeOutputErrors",
                   false,
                   Refusing("4", ""),
                   "",
                   {},
                   {K::ekNoInput, K::ekRefusalTextMissing, K::ekNoOutputFile},
                   {}},
        TCheckCase{"OtherName", true, Confirmation(Today), "antwort", {}, {}, {Q::qkOutputName}},
        TCheckCase{"ReplacesEarlierFiles",
                   true,
                   Confirmation(Today),
                   "xjustiz_nachricht.xml",
                   {"xjustiz_nachricht.xml", "xjustiz_nachricht.pdf"},
                   {},
                   {Q::qkReplaceFiles}},
        TCheckCase{"ReplacesAnEarlierReportAlone",
                   true,
                   Confirmation(Today),
                   "xjustiz_nachricht.xml",
                   {"xjustiz_nachricht.pdf"},
                   {},
                   {Q::qkReplaceFiles}},
        TCheckCase{"LeavesAnOrphanReportAloneWithoutReport",
                   true,
                   Confirmation(Today, false),
                   "xjustiz_nachricht.xml",
                   {"xjustiz_nachricht.pdf"},
                   {},
                   {}},
        TCheckCase{"FutureReceiptDate",
                   true,
                   Confirmation(Today + 1),
                   "xjustiz_nachricht.xml",
                   {},
                   {},
                   {Q::qkFutureReceiptDate}},
        TCheckCase{"ReceiptBeforeTheCourtsMessage",
                   true,
                   Confirmation(BeforeMessage),
                   "xjustiz_nachricht.xml",
                   {},
                   {},
                   {Q::qkReceiptDateBeforeMessage}},
        TCheckCase{"EveryQuestionOfAConfirmation",
                   true,
                   Confirmation(BeforeMessage),
                   "antwort.xml",
                   {"antwort.xml"},
                   {},
                   {Q::qkOutputName, Q::qkReplaceFiles, Q::qkReceiptDateBeforeMessage}},
        TCheckCase{"OtherReasonIsAskedLast",
                   true,
                   Refusing("4", "Anlage fehlt"),
                   "antwort.xml",
                   {"antwort.xml"},
                   {},
                   {Q::qkOutputName, Q::qkReplaceFiles, Q::qkOtherReason}}),
    [](const auto& I) { return std::string(I.param.Name); });

// The decision's errors in the words the window has always used, so the command line says them too.
TEST_F(Answer, DecisionErrorsInTheWindowsWords) {
  const TEEBRequest Request = ReadRequest(Input);
  const struct {
    const TEEBRequest* Chosen;
    TEEBCreateOptions Decision;
    std::string Text;
  } Cases[] = {
      {nullptr, Confirmation(Today), "Bitte zuerst die eingehende XJustiz-Datei auswählen."},
      {&Request, Confirmation(NoDate),
       "Bitte geben Sie das Empfangsdatum als Tag.Monat.Jahr ein, zum Beispiel 03.11.2026."},
      {&Request, Confirmation(1e12), std::string(InvalidReceiptDateMessage)},
      {&Request, Refusing("", "Text"), "Bitte wählen Sie einen Ablehnungsgrund aus."},
      {&Request, Refusing("9", ""), "Ungültiger Ablehnungscode: 9"},
      {&Request, Refusing("4", " \t "), "Bitte geben Sie beim Ablehnungsgrund „Sonstige“ eine Begründung ein."},
      {&Request, Refusing("2", "Anlage für Жуков fehlt"),
       "Das Zeichen „Ж“ (U+0416) in der Begründung der Ablehnung ist im XJustiz-Zeichensatz (DIN 91379) nicht "
       "zulässig."},
  };
  for (const auto& C : Cases) {
    const TEEBCheck Check = CheckDecision(C.Chosen, C.Decision);
    ASSERT_FALSE(Check.Errors.empty()) << C.Text;
    EXPECT_EQ(Check.Errors.front().Text, C.Text);
  }
  // The one-call service keeps the words its callers know.
  try {
    TEEBService::CreateResponseFile(Input, Out().XmlFile, Out().PdfFile, Refusing("4", ""));
    ADD_FAILURE() << "written";
  } catch (const EEEBServiceError& E) {
    EXPECT_STREQ(E.what(), "Bei Ablehnungsgrund \"Sonstige\" muss eine Begründung angegeben werden.");
  }
}

// Two names of files still to be written are one file exactly when they resolve to one path; the report
// must never be the message's own file, however the two are spelt.
TEST_F(Answer, ReportAndMessageAreOneFileOnlyWhenTheyResolveAlike) {
  fs::create_directories(Path("real"));
  const bool Links = !OnWindows;  // symbolic links need extra rights there
  if (Links) fs::create_directory_symlink(Path("real"), Path("link"));
  const struct {
    std::string Xml, Pdf;
    bool Same;
  } Cases[] = {
      {"o/a.pdf", "o/a.pdf", true},
      {"o/a.xml", "o/a.pdf", false},
      {"o/x/../a.pdf", "o/a.pdf", true},
      {"o/./a.pdf", "o/a.pdf", true},
      // A backslash is part of a name here, a separator of two folders on Windows.
      {"o/p\\a.pdf", "o/q\\a.pdf", false},
      {"link/a.pdf", "real/a.pdf", Links},
      {"link/a.xml", "real/a.pdf", false},
  };
  TEEBCreateOptions O = Confirmation(Today);
  for (const auto& C : Cases) {
    bool Same = false;
    try {
      CheckOutputPaths(Input, {Path(C.Xml), Path(C.Pdf)}, O);
    } catch (const Exception& E) {
      EXPECT_EQ(E.Kind(), K::ekReportIsMessage) << C.Xml;
      Same = true;
    }
    EXPECT_EQ(Same, C.Same) << C.Xml << " " << C.Pdf;
  }
}

// The questions name what they are about, in the words the window has always used.
TEST_F(Answer, QuestionsNameTheNameTheFilesAndTheDates) {
  const TEEBRequest Request = ReadRequest(Input);
  WriteBytes(Out("antwort").XmlFile, "earlier");
  WriteBytes(Out("antwort").PdfFile, "earlier report");
  TEEBCreateOptions O = Confirmation(BeforeMessage, false);
  const TEEBCheck Check = CheckAnswer(&Request, O, Out("antwort"), Today);
  ASSERT_EQ(Check.Questions.size(), 3u);
  EXPECT_EQ(Check.Questions[0].Text,
            "Das Gericht erwartet die Antwort unter dem Namen xjustiz_nachricht.xml. Trotzdem unter dem Namen "
            "„antwort“ speichern?");
  EXPECT_EQ(Check.Questions[1].Text, "Diese Datei gibt es bereits; sie wird überschrieben:\r\n" +
                                         Out("antwort").XmlFile +
                                         "\r\n\r\nDieser Bericht gehört zur bisherigen Antwort und wird gelöscht, weil "
                                         "kein neuer Bericht erstellt wird:\r\n" +
                                         Out("antwort").PdfFile + "\r\n\r\nTrotzdem speichern?");
  EXPECT_EQ(Check.Questions[2].Text,
            "Das Empfangsdatum 13.03.2024 liegt vor dem Erstellungsdatum der Nachricht des Gerichts (14.03.2024). "
            "Trotzdem erstellen?");
  O.ReceiptDate = Today + 1;
  EXPECT_EQ(CheckAnswer(&Request, O, Out(), Today).Questions.at(0).Text,
            "Das Empfangsdatum 17.12.2026 liegt in der Zukunft. Trotzdem erstellen?");
}

TEST_F(Answer, WritesMessageAndReportFromTheValuesRead) {
  TEEBRequest Request = ReadRequest(Input);
  EXPECT_EQ(Request.AbsenderHinName, "Amtsgericht Hamburg");
  Request.AbsenderHinName = "Testgericht Mitte";  // the report names the court as the request holds it
  const TEEBCreated Created = CreateAnswer(Request, Refusing("2", "„Anlage“ – fehlt"), Out(), NewRun());
  EXPECT_EQ(Created.Written, (std::vector<std::string>{Out().XmlFile, Out().PdfFile}));
  EXPECT_TRUE(PassesReturnMessageSchema(Out().XmlFile));
  EXPECT_TRUE(PassesQpdfCheck(Out().PdfFile));
  const std::string Text = PdfToText(Out().PdfFile);
  EXPECT_THAT(Text, HasSubstr("Testgericht Mitte (K1101)"));
  EXPECT_THAT(Text, HasSubstr("Begründung: \"Anlage\" - fehlt"));
  EXPECT_THAT(ReadBytes(Out().XmlFile), HasSubstr("<tns:stoerungsGrund>&quot;Anlage&quot; - fehlt<"));
}

// The refusal's text as a front end passes it, with blanks and line breaks around it: every check and the
// answer take it normalised, so a text of blanks alone is no text.
TEST_F(Answer, TheCoreNormalisesTheRefusalText) {
  const TEEBRequest Request = ReadRequest(Input);
  const std::string Raw = " \r\n\tAnlage 2 fehlt.\r\nBitte erneut senden. \r\n";
  EXPECT_EQ(NormalizedRefusalText(Raw), "Anlage 2 fehlt.\r\nBitte erneut senden.");
  EXPECT_TRUE(CheckAnswer(&Request, Refusing("2", Raw.c_str()), Out(), Today).Errors.empty());
  CreateAnswer(Request, Refusing("2", Raw.c_str()), Out(), NewRun());
  EXPECT_THAT(ReadBytes(Out().XmlFile),
              HasSubstr("<tns:stoerungsGrund>Anlage 2 fehlt.\r\nBitte erneut senden.</tns:stoerungsGrund>\r\n"));
  EXPECT_THAT(PdfToText(Out().PdfFile), HasSubstr("Begründung: Anlage 2 fehlt."));

  const TEEBCheck Blank = CheckDecision(&Request, Refusing("4", " \r\n\t"));
  ASSERT_EQ(Blank.Errors.size(), 1U);
  EXPECT_EQ(Blank.Errors[0].Kind, TEEBErrorKind::ekRefusalTextMissing);
}

// A name with letters the report's fonts lack reaches the court as written; the report shows it
// simplified and says so.
TEST_F(Answer, TheAnswerKeepsLettersTheReportSimplifies) {
  std::string Bytes = ReadBytes(SampleRequest);
  Bytes.replace(Bytes.find("Max Mustermann"), 14, "Łukasz Wałęsa");
  WriteBytes(Input, Bytes);
  CreateAnswer(ReadRequest(Input), Confirmation(Today), Out(), NewRun());
  EXPECT_THAT(ReadBytes(Out().XmlFile), HasSubstr(">Łukasz Wałęsa<"));
  EXPECT_TRUE(PassesReturnMessageSchema(Out().XmlFile));
  const std::string Text = PdfToText(Out().PdfFile);
  EXPECT_THAT(Text, HasSubstr("Empfänger: Lukasz Walesa"));
  EXPECT_THAT(Text, HasSubstr("Hinweis: Einige Zeichen sind hier vereinfacht dargestellt; die Antwort an das Gericht "
                              "enthält sie unverändert."));
}

// The answer must be to what the user saw: a court's file changed or gone since it was read is read again.
TEST_F(Answer, RefusesACourtFileChangedSinceItWasRead) {
  for (const bool Removed : {false, true}) {
    WriteBytes(Input, ReadBytes(SampleRequest));
    const TEEBRequest Request = ReadRequest(Input);
    if (Removed)
      fs::remove(Input);
    else
      WriteBytes(Input, ReadBytes(SampleRequest) + " ");
    const std::string Before = Listing();
    try {
      CreateAnswer(Request, Confirmation(Today), Out(), NewRun());
      ADD_FAILURE() << "written";
    } catch (const EEEBServiceError& E) {
      EXPECT_EQ(E.Kind(), K::ekRequestChanged);
      EXPECT_STREQ(E.what(),
                   "Die Datei des Gerichts hat sich seit dem Einlesen geändert. Bitte wählen Sie sie erneut aus.");
    }
    EXPECT_EQ(Listing(), Before);
  }
}

// Without a new report, the report of the answer replaced would contradict the new one; nothing else goes.
TEST_F(Answer, RemovesTheReportOfAReplacedAnswerWrittenWithoutOne) {
  const TEEBRequest Request = ReadRequest(Input);
  const TEEBCreated First = CreateAnswer(Request, Confirmation(Today), Out(), NewRun());
  EXPECT_EQ(First.Written, (std::vector<std::string>{Out().XmlFile, Out().PdfFile}));
  TEEBCreateOptions NoReport = Refusing("2", "");
  NoReport.CreatePdf = false;
  const TEEBCreated Second = CreateAnswer(Request, NoReport, Out(), NewRun());
  EXPECT_EQ(Second.Written, std::vector<std::string>{Out().XmlFile});
  EXPECT_EQ(Second.Removed, std::vector<std::string>{Out().PdfFile});
  EXPECT_EQ(Listing(), "in\nin/anforderung.xml\nout\nout/xjustiz_nachricht.xml\n");

  // A report with no answer beside it is not ours to judge; the court's file is never removed.
  WriteBytes(Path("out/lose.pdf"), "kept");
  CreateAnswer(Request, NoReport, Out("lose.xml"), NewRun());
  EXPECT_EQ(ReadBytes(Path("out/lose.pdf")), "kept");
  const std::string CourtsFile = Path("out/gericht.pdf");
  WriteBytes(CourtsFile, ReadBytes(SampleRequest));
  const TEEBRequest Named = ReadRequest(CourtsFile);
  CreateAnswer(Named, NoReport, Out("gericht.xml"), NewRun());
  const TEEBCreated Again = CreateAnswer(Named, NoReport, Out("gericht.xml"), NewRun());
  EXPECT_TRUE(Again.Removed.empty());
  EXPECT_EQ(ReadBytes(CourtsFile), ReadBytes(SampleRequest));
}

// The schema check of a "Sonstige" refusal checks everything else of the very message built.
TEST_F(Answer, OtherReasonIsCheckedAsBuiltWithAListedCode) {
  WriteBytes(Input, SampleRequestWithId("Nachricht-4711"));  // no UUID, as the header demands
  const TEEBRequest Request = ReadRequest(Input);
  try {
    CreateAnswer(Request, Refusing("4", "Anlage fehlt"), Out(), NewRun());
    FAIL() << "written";
  } catch (const EEEBServiceError& E) {
    EXPECT_EQ(E.Kind(), K::ekSchemaRejected);
    EXPECT_THAT(E.what(), HasSubstr("„fremdeNachrichtenID“"));
  }
  EXPECT_FALSE(fs::exists(Path("out")));
}

// A report that cannot be written is known before anything changes: nothing is written, not even the
// folder of the answer.
TEST_F(Answer, AReportThatCannotBeWrittenWritesNothing) {
  WriteBytes(Path("plain"), "a file, not a folder");
  const TEEBRequest Request = ReadRequest(Input);
  TEEBOutput Output = Out();
  Output.PdfFile = Path("plain/antwort.pdf");
  const std::string Before = Listing();
  try {
    CreateAnswer(Request, Confirmation(Today), Output, NewRun());
    FAIL() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Kind(), K::ekCannotWrite);
    EXPECT_EQ(E.what(), NotCreated(Output.PdfFile) + NotAFolderEnding);
  }
  EXPECT_EQ(Listing(), Before);

  // Written, or not asked for: nothing to say.
  EXPECT_EQ(CreateAnswer(Request, Confirmation(Today), Out("zweite.xml"), NewRun()).ReportState,
            TEEBFileState::fsWritten);
  const TEEBCreated Without = CreateAnswer(Request, Confirmation(Today, false), Out("dritte.xml"), NewRun());
  EXPECT_EQ(Without.ReportState, TEEBFileState::fsNotAsked);
  EXPECT_EQ(Without.ReportProblem, "");
}

// A return message as found on disk, answering the court's message AId with the court's file number
// AFileNumber; another prefix and a byte-order mark, as any program may write it.
std::string AnswerTo(const std::string& AId, const std::string& AFileNumber) {
  return "\xEF\xBB\xBF<?xml version=\"1.0\"?><a:nachricht.eeb.zuruecklaufend.2200007 xmlns:a=\"http://www.xjustiz.de\">"
         "<a:nachrichtenkopf><a:empfaenger><a:auswahl_aktenzeichen><a:aktenzeichen.freitext>" +
         AFileNumber + "</a:aktenzeichen.freitext></a:auswahl_aktenzeichen><a:fremdeNachrichtenID>" + AId +
         "</a:fremdeNachrichtenID></a:empfaenger></a:nachrichtenkopf></a:nachricht.eeb.zuruecklaufend.2200007>";
}

// After one message is answered the save dialog offers the same folder and name for the next: replacing
// an answer to another of the court's messages is a warning of its own kind (No by default in the window,
// --yes on the command line) that names that message; the answer to this very message is asked about as
// always, and so is any file that is no answer.
TEST_F(Answer, ReplacingTheAnswerToAnotherMessageIsAWarning) {
  const std::string& Id = SampleRequestId;
  const TEEBRequest Request = ReadRequest(Input);
  const std::string Xml = Out().XmlFile;
  const std::string Warning = "Achtung: Die Datei " + Xml + " ist die Antwort auf eine andere Nachricht des Gerichts";
  const std::string NotThisOne = "nicht auf diese (Nachrichten-ID: " + Id + ").";
  const std::string CourtsMessage = SampleRequestWithId("b7d0c1e2-3f45-4a67-8b9c-0d1e2f3a4b5c");
  const struct {
    const char* Name;
    std::string Bytes;
    std::string Says;  // the warning's first sentence; "" for the question as always
  } Cases[] = {
      {"this message's answer", AnswerTo(Id, "1 C 23/24"), ""},
      {"this message's answer, the id in capitals", AnswerTo(" A0512833-9EAD-42FF-849B-E26839529ACB", "1 C 23/24"), ""},
      {"another case", AnswerTo("x-1", "7 C 5/26"),
       Warning + " (Aktenzeichen des Gerichts: 7 C 5/26), nicht auf diese (Aktenzeichen des Gerichts: 1 C 23/24)."},
      {"another message of this case", AnswerTo("x-1", "1 C 23/24"), Warning + " (Nachrichten-ID: x-1), " + NotThisOne},
      {"no file number", AnswerTo("x-1", ""), Warning + " (Nachrichten-ID: x-1), " + NotThisOne},
      {"naming no message", "<nachricht.eeb.zuruecklaufend.2200007/>", Warning + ", " + NotThisOne},
      {"not well-formed", "<nachricht.eeb.zuruecklaufend.2200007>", ""},
  };
  const std::string Files =
      "Diese Datei gibt es bereits; sie wird überschrieben:\r\n" + Xml + "\r\n\r\nTrotzdem speichern?";
  for (const auto& C : Cases) {
    WriteBytes(Xml, C.Bytes);
    const TEEBCheck Check = CheckAnswer(&Request, Confirmation(Today, false), Out(), Today);
    ASSERT_EQ(Check.Questions.size(), 1u) << C.Name;
    EXPECT_EQ(Check.Questions[0].Kind, C.Says.empty() ? Q::qkReplaceFiles : Q::qkReplaceOtherAnswer) << C.Name;
    EXPECT_EQ(Check.Questions[0].Text, C.Says.empty()
                                           ? Files
                                           : C.Says +
                                                 " Wird sie überschrieben, ist die Antwort auf jene Nachricht "
                                                 "verloren. Speichern Sie jede Antwort in einem eigenen "
                                                 "Ordner.\r\n\r\n" +
                                                 Files)
        << C.Name;
  }
  EXPECT_EQ(QuestionKindId(Q::qkReplaceOtherAnswer), "andere-antwort-ersetzen");

  // As it happens: one message answered into a folder, then another into the same folder.
  CreateAnswer(Request, Confirmation(Today), Out(), NewRun());
  std::string OtherCase = CourtsMessage;
  for (std::size_t At; (At = OtherCase.find("1 C 23/24")) != std::string::npos;) OtherCase.replace(At, 9, "7 C 5/26");
  WriteBytes(Path("in/zweite.xml"), OtherCase);
  const TEEBRequest Second = ReadRequest(Path("in/zweite.xml"));
  const TEEBCheck Check = CheckAnswer(&Second, Confirmation(Today), Out(), Today);
  ASSERT_EQ(Check.Questions.size(), 1u);
  EXPECT_EQ(Check.Questions[0].Kind, Q::qkReplaceOtherAnswer);
  EXPECT_THAT(Check.Questions[0].Text,
              StartsWith(Warning + " (Aktenzeichen des Gerichts: 1 C 23/24), nicht auf diese (Aktenzeichen des "
                                   "Gerichts: 7 C 5/26)."));
  EXPECT_THAT(Check.Questions[0].Text, HasSubstr("\r\n" + Xml + "\r\n" + Out().PdfFile + "\r\n"));
  EXPECT_EQ(CheckAnswer(&Request, Confirmation(Today), Out(), Today).Questions.at(0).Kind, Q::qkReplaceFiles);
}

// The court's download and the answer share the name xjustiz_nachricht.xml: a court's message at a path
// written is a question of its own, which the general yes does not approve; without it the message stays.
// As a report beside an answer written without one, it is never removed either.
TEST_F(Answer, ACourtsMessageAtTheOutputIsAskedAboutAndKept) {
  const TEEBRequest Request = ReadRequest(Input);
  std::string Other = ReadBytes(SampleRequest);
  Other.replace(Other.find("a0512833"), 8, "b7d0c1e2");
  Other.replace(Other.find("1 C 23/24"), 9, "3 O 1/26");
  const TEEBOutput Output = Out();
  WriteBytes(Output.XmlFile, Other);
  const std::string Asked = "Achtung: " + Output.XmlFile +
                            " ist eine Nachricht des Gerichts (Aktenzeichen 3 O 1/26), keine Antwort. Wird sie "
                            "ersetzt, ist sie verloren.";
  const TEEBCheck Check = CheckAnswer(&Request, Confirmation(Today), Output, Today);
  ASSERT_EQ(Check.Questions.size(), 1u);
  EXPECT_EQ(Check.Questions[0].Kind, Q::qkReplaceCourtMessage);
  EXPECT_EQ(Check.Questions[0].Text, Asked + " Trotzdem ersetzen?");
  EXPECT_EQ(QuestionKindId(Q::qkReplaceCourtMessage), "nachricht-des-gerichts-ersetzen");
  EXPECT_TRUE(QuestionKindInfo(Q::qkReplaceCourtMessage).Warning);

  try {
    CreateAnswer(Request, Confirmation(Today), Output, NewRun());
    FAIL() << "replaced";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Kind(), K::ekOutputChanged);
    EXPECT_EQ(E.what(), Asked +
                            " Sie wird nur mit einer Zustimmung ersetzt, die das ausdrücklich erlaubt. Es wurde "
                            "nichts gespeichert.");
  }
  EXPECT_EQ(ReadBytes(Output.XmlFile), Other);
  std::vector<TEEBQuestionKind> Named = KindsApprovedByPlainYes();
  Named.push_back(Q::qkReplaceCourtMessage);
  CreateAnswer(Request, Confirmation(Today), Output, NewRun(), {}, Named);
  EXPECT_TRUE(PassesReturnMessageSchema(Output.XmlFile));

  // Beside an answer written without a report, a court's message at the report's name is no report.
  WriteBytes(Output.PdfFile, Other);
  EXPECT_EQ(StaleReportFile(Input, Output, Confirmation(Today, false)), "");
  CreateAnswer(Request, Confirmation(Today, false), Output, NewRun());
  EXPECT_EQ(ReadBytes(Output.PdfFile), Other);
}

// A new answer never stands beside the report of the answer it replaces, whatever fails: that report
// goes before the message is written. A report that cannot be made (a broken court list) leaves the
// answer written without any report, and the message says so.
TEST_F(Answer, AReportThatCannotBeMadeLeavesNoEarlierReport) {
  TEEBRequest Request = ReadRequest(Input);
  CreateAnswer(Request, Confirmation(Today), Out(), NewRun());
  Request.CourtListError = "Error parsing start element tag (\"GDS.Gerichte.xml\", offset 6)";
  const TEEBCreated Created = CreateAnswer(Request, Refusing("2", "Anlage fehlt"), Out(), NewRun());
  EXPECT_EQ(Created.ReportState, TEEBFileState::fsNotWritten);
  EXPECT_EQ(Created.ReportProblem, Request.CourtListError + ". Die Antwort " + Out().XmlFile +
                                       " wurde gespeichert, der Bericht " + Out().PdfFile +
                                       " nicht; der Bericht der bisherigen Antwort ist gelöscht.");
  EXPECT_THAT(ReadBytes(Out().XmlFile), HasSubstr("<tns:stoerungsmeldung>"));
  EXPECT_FALSE(fs::exists(Out().PdfFile));
  EXPECT_TRUE(PassesReturnMessageSchema(Out().XmlFile));
}

// A write that fails before every byte is durable (a read-only or a full disk) changes no file: the
// earlier answer keeps its report, a report alone stays, and no temporary file is left.
TEST_F(Answer, AFailedWriteChangesNothing) {
  if (!MountSmallFileSystem("small")) GTEST_SKIP() << "cannot mount a tmpfs here";
  const TEEBRequest Request = ReadRequest(Input);
  const TEEBOutput Earlier = OutputAt(Path("small/xjustiz_nachricht.xml"));
  const TEEBOutput Orphan = OutputAt(Path("small/zweite.xml"));  // a report without an answer beside it
  WriteBytes(Earlier.XmlFile, "earlier answer");
  WriteBytes(Earlier.PdfFile, "earlier report");
  WriteBytes(Orphan.PdfFile, "a report alone");
  const std::string LongText(20000, 'r');  // a message larger than the room left below
  const TEEBCreateOptions Long = Refusing("2", LongText.c_str());
  const auto MessageOf = [&](const TEEBOutput& AOutput) {
    try {
      CreateAnswer(Request, Long, AOutput, NewRun());
    } catch (const Exception& E) {
      EXPECT_EQ(E.Kind(), K::ekCannotWrite);
      return std::string(E.what());
    }
    return std::string("no error");
  };

  ASSERT_TRUE(RemountFileSystem(Path("small"), true));
  EXPECT_EQ(MessageOf(Earlier), NotCreated(Earlier.XmlFile) + ReadOnlyEnding);
  EXPECT_EQ(MessageOf(Orphan), NotCreated(Orphan.XmlFile) + ReadOnlyEnding);
  ASSERT_TRUE(RemountFileSystem(Path("small"), false));
  FillUp("small");
  EXPECT_EQ(MessageOf(Earlier), NotWritten(Earlier.XmlFile) + DiskFullEnding);
  EXPECT_EQ(MessageOf(Orphan), NotWritten(Orphan.XmlFile) + DiskFullEnding);
  EXPECT_EQ(ReadBytes(Earlier.XmlFile), "earlier answer");
  EXPECT_EQ(ReadBytes(Earlier.PdfFile), "earlier report");
  EXPECT_EQ(ReadBytes(Orphan.PdfFile), "a report alone");
  EXPECT_EQ(Listing(),
            "in\nin/anforderung.xml\nsmall\nsmall/filler\nsmall/xjustiz_nachricht.pdf\nsmall/xjustiz_nachricht.xml\n"
            "small/zweite.pdf\n");
}

struct TReadCase {
  const char* Name;
  const char* Bytes;  // nullptr: no file; "@folder": a folder
  TEEBErrorKind Kind;
};

// Every failure of reading has its kind, so a front end chooses its advice without reading the text.
TEST_F(Answer, ReadingFailuresHaveTheirKind) {
  const TReadCase Cases[] = {
      {"missing", nullptr, K::ekRequestNotFound},
      {"folder", "@folder", K::ekRequestIsFolder},
      {"empty", " \r\n", K::ekRequestEmpty},
      {"answer", "<nachricht.eeb.zuruecklaufend.2200007/>", K::ekAlreadyAnAnswer},
      {"invoice", "<rechnung><betrag>5</betrag></rechnung>", K::ekNotAnXJustizMessage},
      {"noEeb", "<n><nachrichtenkopf/></n>", K::ekNoEEBRequested},
      {"malformed", "<n><a></n>", K::ekMalformedRequest},
      {"notUtf8", "<n>\xFF</n>", K::ekMalformedRequest},
      {"noId", "<n><nachrichtenkopf/><ruecksendungEEB.erforderlich>1</ruecksendungEEB.erforderlich></n>",
       K::ekMalformedRequest},
  };
  for (const TReadCase& C : Cases) {
    const std::string File = Path(std::string("read/") + C.Name + ".xml");
    if (C.Bytes && std::string(C.Bytes) == "@folder")
      fs::create_directories(File);
    else if (C.Bytes)
      WriteBytes(File, C.Bytes);
    try {
      ReadRequest(File);
      ADD_FAILURE() << C.Name;
    } catch (const Exception& E) {
      EXPECT_EQ(E.Kind(), C.Kind) << C.Name << ": " << E.what();
    }
  }
  try {
    ReadRequest("");
    ADD_FAILURE() << "blank";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Kind(), K::ekNoInput);
  }
}

// The window warms up on another thread from its start while the user chooses a file and decides; the
// file read and the answer made meanwhile are not disturbed.
TEST_F(Answer, WarmUpRunsBesideAnAnswer) {
  std::thread Warm(WarmUp);
  const TEEBRequest Request = ReadRequest(Input);
  CreateAnswer(Request, Confirmation(Today), Out(), NewRun());
  Warm.join();
  WarmUp();
  EXPECT_TRUE(PassesReturnMessageSchema(Out().XmlFile));
}

}  // namespace
}  // namespace eeb::test
