// An answer and its row in the register as one step: what the row holds, the question before a second
// answer, and a register or a file that fails on the way.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "eeb/uEEBService.h"
#include "eeb/uAnswerRecord.h"
#include "eeb/uSha256.h"
#include "tests/support/TestSupport.h"

namespace eeb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const TDateTime Today = EncodeDateTime({.Year = 2026, .Month = 12, .Day = 16});

TEEBCreateOptions Confirmation() {
  TEEBCreateOptions O = TEEBCreateOptions::Default();
  O.ReceiptDate = EncodeDateTime({.Year = 2026, .Month = 11, .Day = 3});
  O.CreatePdf = true;
  return O;
}

// A register that fails where it is told to, and otherwise keeps the rows it is given.
class TFailingRegister final : public TRegister {
public:
  bool FailFind = false, FailBegin = false, FailFinish = false;
  std::vector<TRegisterRow> Rows;
  std::vector<std::int64_t> Abandoned;

  std::string Location() const override { return "/nirgends/antworten.sqlite"; }
  std::vector<TRegisterRow> Find(std::string_view) override {
    if (FailFind) throw ERegisterError("Das Antwortregister ist beschädigt oder keine Registerdatei.");
    return {};
  }
  std::vector<TRegisterRow> List(const TRegisterFilter&) override { return Rows; }
  std::vector<bool> Answered(const std::vector<std::string>& AIds) override {
    return std::vector<bool>(AIds.size(), false);
  }
  std::int64_t Begin(const TRegisterRow& ARow, std::int64_t) override {
    if (FailBegin) throw ERegisterError("Das Antwortregister kann nicht beschrieben werden: der Datenträger ist voll.");
    Rows.push_back(ARow);
    Rows.back().Id = static_cast<std::int64_t>(Rows.size());
    return Rows.back().Id;
  }
  void Finish(std::int64_t AId, bool) override {
    if (FailFinish) throw ERegisterError("Das Antwortregister ist von einem anderen Programm gesperrt.");
    Rows[static_cast<std::size_t>(AId - 1)].State = TRegisterState::rsWritten;
  }
  void Abandon(std::int64_t AId) override { Abandoned.push_back(AId); }
  std::size_t DeleteBefore(const std::string&) override { return 0; }
};

class AnswerRegister : public TTempDirTest {
protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    Input = NativeAt("in/anforderung.xml");
    WriteBytes(Input, ReadBytes(SampleRequest));
    Request = ReadRequest(Input);
  }
  // The register keeps a path as the system writes it (with backslashes on Windows).
  std::string NativeAt(const std::string& ARelative) const {
    return Utf8Path(NativePath(Path(ARelative)).make_preferred());
  }
  TEEBCreated Create(TRegister* ARegister, const TEEBOutput& AOutput, std::int64_t AKnownLatest = 0,
                     const TEEBCreateOptions& AOptions = Confirmation()) {
    return CreateAnswer(Request, AOptions, AOutput, NewRun(), {ARegister, FrontEndWindow, AKnownLatest});
  }
  static TEEBErrorKind KindOf(const std::function<void()>& AStep) {
    try {
      AStep();
    } catch (const Exception& E) {
      return E.Kind();
    }
    return TEEBErrorKind::ekOther;
  }
  std::string Input;
  TEEBRequest Request;
};

#ifdef EEB_WITH_REGISTER
TEST_F(AnswerRegister, RecordsWhatWasWrittenAndAsksBeforeASecondAnswerWhereverItGoes) {
  auto R = OpenRegister(Path("register/antworten.sqlite"));
  const TEEBOutput First = OutputAt(NativeAt("a/xjustiz_nachricht.xml"));
  ASSERT_TRUE(CheckAnswer(&Request, Confirmation(), First, Today, R.get()).Questions.empty());
  const TEEBCreated Created = Create(R.get(), First);

  const std::vector<TRegisterRow> Rows = R->Find(Request.Data.OriginalOwnMessageID);
  ASSERT_EQ(Rows.size(), 1u);
  const TRegisterRow& Row = Rows[0];
  EXPECT_EQ(Created.RegisterRow, Row.Id);
  EXPECT_EQ(Row.State, TRegisterState::rsWritten);
  EXPECT_EQ(Row.XmlFile, First.XmlFile);
  EXPECT_EQ(Row.XmlSha256, Sha256HexOfFile(First.XmlFile));
  EXPECT_EQ(Row.PdfFile, First.PdfFile);
  EXPECT_EQ(Row.PdfSha256, Sha256HexOfFile(First.PdfFile));
  EXPECT_EQ(Row.RequestFile, Input);
  EXPECT_EQ(Row.RequestSha256, Sha256HexOfFile(Input));
  EXPECT_EQ(Row.CourtFileNumber, "1 C 23/24");
  EXPECT_EQ(Row.ReceiptDate, "2026-11-03");
  EXPECT_EQ(Row.FrontEnd, "fenster");
  EXPECT_THAT(ReadBytes(First.XmlFile), HasSubstr("<tns:eigeneNachrichtenID>" + Row.OwnMessageId + "<"));

  // Another folder, another decision: asked last, naming the first answer; unasked, nothing is written.
  const TEEBOutput Second = OutputAt(NativeAt("b/xjustiz_nachricht.xml"));
  const TEEBCreateOptions Refusing = Refusal("2", "");
  const TEEBCheck Check = CheckAnswer(&Request, Refusing, Second, Today, R.get());
  ASSERT_TRUE(Check.Answered);
  EXPECT_EQ(Check.Answered->Id, Row.Id);
  ASSERT_FALSE(Check.Questions.empty());
  const TEEBQuestion& Asked = Check.Questions.back();
  EXPECT_EQ(Asked.Kind, TEEBQuestionKind::qkAlreadyAnswered);
  EXPECT_EQ(QuestionKindId(Asked.Kind), "bereits-beantwortet");
  const std::string When = IsoDateToGermanDate(Row.CreatedAtLocal) + " um " + Row.CreatedAtLocal.substr(11, 5);
  EXPECT_EQ(Asked.Text, "Diese Nachricht des Gerichts (Aktenzeichen 1 C 23/24) haben Sie am " + When +
                            " Uhr beantwortet: Empfang zum 03.11.2026 bestätigt. Die Antwort liegt in " +
                            First.XmlFile +
                            ". Eine zweite Antwort kann der ersten widersprechen. Trotzdem eine neue Antwort "
                            "erstellen?");
  EXPECT_EQ(AlreadyAnsweredSummary(Row),
            "Bereits beantwortet am " + IsoDateToGermanDate(Row.CreatedAtLocal) + ": Empfang zum 03.11.2026 bestätigt");
  const std::string Before = Listing();
  EXPECT_EQ(KindOf([&] { Create(R.get(), Second, 0, Refusing); }), TEEBErrorKind::ekRegister);
  EXPECT_EQ(Listing(), Before);

  // Approved: written, and the first row is kept, marked as replaced by the second.
  const TEEBCreated Again = Create(R.get(), Second, Row.Id, Refusing);
  const std::vector<TRegisterRow> Both = R->Find(Request.Data.OriginalOwnMessageID);
  ASSERT_EQ(Both.size(), 2u);
  EXPECT_EQ(Both[0].Id, Again.RegisterRow);
  EXPECT_EQ(DecisionText(Both[0]), "abgelehnt (Grund: Inhalt der Sendung unklar oder unvollständig)");
  EXPECT_EQ(Both[1].State, TRegisterState::rsReplaced);
  EXPECT_EQ(Both[1].ReplacedBy, Again.RegisterRow);
}

TEST_F(AnswerRegister, AnAnswerThatCannotBeWrittenLeavesNoRow) {
  auto R = OpenRegister(Path("register/antworten.sqlite"));
  WriteBytes(Path("kein-ordner"), "a file where the answer's folder should be");
  EXPECT_EQ(KindOf([&] { Create(R.get(), OutputAt(Path("kein-ordner/xjustiz_nachricht.xml"))); }),
            TEEBErrorKind::ekCannotWrite);
  EXPECT_TRUE(R->List({}).empty());
  EXPECT_EQ(R->Answered({Request.Data.OriginalOwnMessageID}), std::vector<bool>{false});
}
#endif

TEST_F(AnswerRegister, ARegisterThatFailsStopsTheAnswerBeforeAnythingIsWritten) {
  TFailingRegister Failing;
  const TEEBOutput Out = OutputAt(Path("out/xjustiz_nachricht.xml"));
  Failing.FailFind = true;
  const TEEBCheck Check = CheckAnswer(&Request, Confirmation(), Out, Today, &Failing);
  ASSERT_EQ(Check.Errors.size(), 1u);
  EXPECT_EQ(Check.Errors[0].Kind, TEEBErrorKind::ekRegister);
  EXPECT_EQ(Check.Errors[0].Text, "Das Antwortregister ist beschädigt oder keine Registerdatei.");

  Failing.FailBegin = true;
  const std::string Before = Listing();
  EXPECT_EQ(KindOf([&] { Create(&Failing, Out); }), TEEBErrorKind::ekRegister);
  EXPECT_EQ(Listing(), Before);

  // Once the files are in place the answer stands; its row is settled by the files later.
  Failing.FailBegin = false;
  Failing.FailFinish = true;
  const TEEBCreated Created = Create(&Failing, Out);
  EXPECT_THAT(Created.Written, ElementsAre(Out.XmlFile, Out.PdfFile));
  ASSERT_EQ(Failing.Rows.size(), 1u);
  EXPECT_EQ(Failing.Rows[0].State, TRegisterState::rsBeingWritten);
  EXPECT_EQ(SettledByFiles(Failing.Rows[0]), TSettled::sdWritten);
  EXPECT_TRUE(Failing.Abandoned.empty());
}

}  // namespace
}  // namespace eeb::test
