#include "app/uProgram.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include "eeb/uVersion.h"

namespace eeb {

QString ProgramAppId() { return QStringLiteral(EEB_APP_ID); }

QString ProgramDisplayName() { return QStringLiteral("Tandor eEB"); }

QIcon ProgramIcon() { return QIcon(QStringLiteral(":/icons/tandor_eeb.svg")); }

TCommandLine ParseCommandLine(const QStringList& AArguments) {
  QCommandLineParser Parser;
  Parser.setApplicationDescription(
      QStringLiteral("Tandor eEB beantwortet die Anforderung eines elektronischen Empfangsbekenntnisses (eEB) "
                     "eines Gerichts mit einer XJustiz-Nachricht."));
  const QCommandLineOption Help = Parser.addHelpOption();
  const QCommandLineOption Version = Parser.addVersionOption();
  Parser.addPositionalArgument(QStringLiteral("Datei"),
                               QStringLiteral("Die Nachricht des Gerichts (xjustiz_nachricht.xml), die "
                                              "gleich als eingehende Datei ausgewählt wird."),
                               QStringLiteral("[Datei]"));

  TCommandLine R;
  if (!Parser.parse(AArguments)) {
    R.Action = TCommandLine::caFail;
    R.Text = Parser.errorText();
  } else if (Parser.isSet(Help) || Parser.isSet(QStringLiteral("help-all"))) {
    R.Action = TCommandLine::caShowHelp;
    R.Text = Parser.helpText();
  } else if (Parser.isSet(Version)) {
    R.Action = TCommandLine::caShowVersion;
    R.Text = ProgramDisplayName() + u' ' + QString::fromUtf8(ProgramVersion) + u'\n';
  } else if (Parser.positionalArguments().size() > 1) {
    R.Action = TCommandLine::caFail;
    R.Text = QStringLiteral("Bitte höchstens eine Datei angeben.");
  } else if (!Parser.positionalArguments().isEmpty()) {
    R.InputFile = QFileInfo(Parser.positionalArguments().first()).absoluteFilePath();
  }
  return R;
}

}  // namespace eeb
