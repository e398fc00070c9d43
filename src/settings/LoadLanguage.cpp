/*
 * Reads each text of a language file through ReadIniValue and hands it straight to a LanguageView
 * or into the shared AppTexts. Every read opens and parses the file again, because ReadIniValue
 * caches nothing. Missing texts arrive as empty strings and are applied anyway.
 */
#include "settings/LoadLanguage.h"

#include "settings/AppPaths.h"
#include "settings/Declarationes.h"
#include "settings/IniValues.h"

namespace {

// Section and key names here are ASCII literals, so the Latin-1 conversion keeps them exactly.
QString read(const QString& file, const char* section, const char* key)
{
    QString value;
    ReadIniValue(file, QString::fromLatin1(section), QString::fromLatin1(key), value);
    return value;
}

} // namespace

QString DefaultDestinationPath() { return AppPaths::inCurrentDir(AppTexts.DefaultFileName); }

bool LoadLanguage(const QString& f, LanguageView& view)
{
    // Even when text1 is missing, the caption still carries " Version " and
    // PESADES_VERSION_COMMENT.
    view.setWindowCaption(read(f, "TEXT", "text1") + QStringLiteral(" Version ")
                          + QStringLiteral(PESADES_VERSION_COMMENT));
    view.setControlCaption("fraOrveta", read(f, "TEXT", "text2"));
    view.setControlCaption("fraConfig", read(f, "TEXT", "text3"));
    view.setControlCaption("fraFile", read(f, "TEXT", "text4"));
    AppTexts.ResultPrefix = read(f, "TEXT", "text5");
    AppTexts.ResultMiddle = read(f, "TEXT", "text6");
    AppTexts.ProgressSuffix = read(f, "TEXT", "text7");
    AppTexts.DefaultFileName = defaultFileNameOf(f);
    // Must follow the DefaultFileName assignment above: DefaultDestinationPath builds the path
    // from AppTexts.DefaultFileName.
    view.setDestinationPath(DefaultDestinationPath());
    AppTexts.FileDialogTitle = read(f, "TEXT", "text9");
    AppTexts.FileDialogFilter = read(f, "TEXT", "text10");
    view.setControlCaption("lblSerialPort", read(f, "LABELS", "lbl1"));
    view.setControlCaption("lblBaud", read(f, "LABELS", "lbl2"));
    view.setControlCaption("lblDesconect", read(f, "LABELS", "lbl3"));
    view.setControlCaption("cmdImportar", read(f, "BUTTONS", "cmd1"));
    view.setControlCaption("cmdSelect", read(f, "BUTTONS", "cmd2"));
    view.setControlCaption("cmdEnd", read(f, "BUTTONS", "cmd3"));
    view.setControlCaption("cmdSavePortSettings", read(f, "BUTTONS", "cmd4"));
    AppTexts.ErrorTitle = read(f, "ERRORS", "Error1");
    AppTexts.ErrorMessage = read(f, "ERRORS", "Error2");
    return true;
}

QString defaultFileNameOf(const QString& fileName) { return read(fileName, "TEXT", "text8"); }
