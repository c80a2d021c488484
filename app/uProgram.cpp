/*
 * Turns the program's arguments into one decision: run, show help, show the version or fail. The
 * toolkit's own options are filtered out first, because the parser would report them as unknown.
 * The result is only returned, so printing and the exit code are left to the caller. The functions
 * giving the program's id, name and icon keep no state.
 */
#include "app/uProgram.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

#include "eeb/uVersion.h"

namespace eeb {

namespace {

// The options Qt's window system takes out of the arguments itself (QGuiApplication, QApplication and
// the X11 platform), with one or two leading dashes; those in ValueOptions take the next argument too.
const char* const ValueOptions[] = {"platform",
                                    "platformpluginpath",
                                    "platformtheme",
                                    "plugin",
                                    "qwindowgeometry",
                                    "qwindowtitle",
                                    "qwindowicon",
                                    "geometry",
                                    "title",
                                    "icon",
                                    "session",
                                    "style",
                                    "stylesheet",
                                    "display",
                                    "name"};
// These take no value, so the argument after them is kept.
const char* const FlagOptions[] = {"reverse", "widgetcount", "testability"};
// Here the value follows the "=" within the same argument, so no further argument is skipped.
const char* const JoinedOptions[] = {"style=", "stylesheet=", "qmljsdebugger="};

bool IsIn(const auto& ANames, const QString& AName) {
  return std::any_of(std::begin(ANames), std::end(ANames), [&](const char* N) { return AName == QLatin1String(N); });
}

bool StartsWithOneOf(const auto& APrefixes, const QString& AName) {
  return std::any_of(std::begin(APrefixes), std::end(APrefixes),
                     [&](const char* P) { return AName.startsWith(QLatin1String(P)); });
}

// The arguments as the window system leaves them: without its own options, so that the line can be read
// before there is a display. Everything after "--" is a file.
QStringList WithoutToolkitOptions(const QStringList& AArguments) {
  QStringList R;
  for (qsizetype I = 0; I < AArguments.size(); ++I) {
    const QString& Arg = AArguments[I];
    // The "--" itself is kept, so that the parser also takes what follows as files, even a name
    // that begins with a dash.
    if (Arg == QStringLiteral("--")) return R + AArguments.mid(I);  // only files follow
    // "-style" and "--style" both give "style". An argument without a dash loses its first
    // character here, but the next test keeps it before Name is looked at.
    const QString Name = Arg.mid(Arg.startsWith(QStringLiteral("--")) ? 2 : 1);
    if (I == 0 || !Arg.startsWith(u'-'))
      R << Arg;
    else if (IsIn(ValueOptions, Name))
      ++I;  // its value goes with it
    else if (!IsIn(FlagOptions, Name) && !StartsWithOneOf(JoinedOptions, Name))
      R << Arg;
  }
  return R;
}

}  // namespace

QString ProgramAppId() { return QStringLiteral(EEB_APP_ID); }

QString ProgramDisplayName() { return QStringLiteral("Tandor eEB"); }

QIcon ProgramIcon() { return QIcon(QStringLiteral(":/icons/tandor_eeb.svg")); }

// The order of the cases decides: a parse error comes before everything, help before version, and
// both before the count of files, so "--version a b" still shows the version.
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
  // parse() only reports its result, whereas process() would print and end the program itself.
  if (!Parser.parse(WithoutToolkitOptions(AArguments))) {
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
    // A relative path is resolved against the current working directory. Whether the file exists
    // is not checked here.
    R.InputFile = QFileInfo(Parser.positionalArguments().first()).absoluteFilePath();
  }
  // With one file or none, Action still has its default, caRun.
  return R;
}

}  // namespace eeb
