#pragma once

#include "convert/KindSettings.h"
#include "files/Outcome.h"
#include "files/OwnOutputs.h"
#include "files/RawNames.h"

#include <QString>
#include <QStringList>

#include <array>

class SettingsFile;

// The gallery page's usual file name: a run does not write it, yet it is the run's own kind of
// file in the target folder.
inline constexpr char16_t kGalleryPageName[] = u"m_index.php";
// The static gallery's three files, which a run writes beside its outputs with HTML_GALERIE.
inline constexpr char16_t kGalleryIndexName[] = u"index.html";
inline constexpr char16_t kGalleryStyleName[] = u"pixwand-galerie.css";
inline constexpr char16_t kGalleryScriptName[] = u"pixwand-galerie.js";
class SettingsSnapshot;

// What a conversion run is to make: every field of the conversion dialog that is kept in the
// section "KONVERTDLG" of the settings file, as plain values, one KindSettings per kind.
// The dialog and the `convert` mode both fill one and check it once into a ConversionPlan,
// which startConversionRun takes.
//
// Every message names the field and its key ("Kleine Bilder, Qualität (KLEIN_QUALITAET):
// ..."), so the dialog, a stored value and --set refuse a value with the same words.
struct ConversionSettings
{
    ConversionSettings();

    PerKind<KindSettings> kinds; // indexed by Kind
    QString m_zipProgram = QStringLiteral("/usr/bin/7z");
    QString m_targetFolder;
    // Every JPEG output written with progressive scans (key "PROGRESSIV"); off by default,
    // as the Windows program wrote baseline JPEGs.
    bool progressive = false;
    // Every JPEG output carries the source's author, rights and capture time and nothing else
    // of its metadata (key "URHEBER"); off by default, so the outputs carry no metadata at all.
    bool authorship = false;
    // At the end of every run that wrote outputs, the static gallery (index.html with its
    // stylesheet and script) is written into the target folder (key "HTML_GALERIE"); off by
    // default.
    bool htmlGallery = false;
    // Which file of a RAW+JPEG pair the reading takes (key "RAW_PAARE": JPEG, RAW or BEIDE);
    // the JPEG by default, and for a value it does not know.
    RawPairs rawPairs = RawPairs::Jpeg;

    KindSettings &operator[](Kind kind) { return kinds[kind]; }
    const KindSettings &operator[](Kind kind) const { return kinds[kind]; }

    // Whether a run makes the kind: ticked, and for ZIP also ORG, whose copies it packs.
    bool isKindEnabled(Kind kind) const;

    static constexpr const char *kSection = "KONVERTDLG";

    // Every key of the section, in the order in which they are written.
    static QStringList keys();

    // Reads every key, a missing or empty one giving its default. Ranges are not checked
    // here (validate does); a stored number that cannot be read becomes 0 (checkStored names
    // it). A flag other than 1 or 2 reads as off.
    // The file is read once (see SettingsFile::read; a file that cannot be taken gives the
    // defaults here: the modes check it first).
    static ConversionSettings load(const SettingsFile &settingsFile);
    // The same from a snapshot already read.
    static ConversionSettings load(const SettingsSnapshot &stored);
    // The first stored number that load cannot read, in the order of keys(), as a Problem
    // naming the file at path: the command line refuses such a file, the dialog shows 0.
    static Outcome<void> checkStored(const SettingsSnapshot &stored, const QString &path);
    // Writes every key in the order of keys(), with one read and one write of the file;
    // failures pass silently, as with the dialog.
    void save(SettingsFile &settingsFile) const;

    // Sets one value by its key. The Problem, with the German message, when the key is
    // unknown or the value is no number that fits its field; then nothing is set.
    Outcome<void> set(const QString &key, const QString &value);
    // Sets each "KEY=VALUE" of the list in turn (as --set gives them); the first Problem ends
    // it, with what was set until then kept.
    Outcome<void> setAll(const QStringList &assignments);
    // Reads a number of a kind as typed; the value is kept even when it is out of range (the
    // field shows what was typed). The Problem says why the value is refused.
    Outcome<void> setNumber(Kind kind, KindNumber number, const QString &text);

    // The checks before a run, kind by kind from the top of the dialog: every number in its
    // range (a box of a kind that is made at least 1 pixel), then the name, which must keep
    // every output inside the target folder and, for a kind that is made, name files
    // literally, not too long and not as our temporary files (AtomicFile::isTemporaryName);
    // then that no two kinds write the same file. The first
    // problem found is returned. A run takes these checks once, through ConversionPlan.
    Outcome<void> validate() const;

    // Whether a run with these names writes a file of that name (whether or not its kind is
    // ticked, as an earlier run may have made it): a picture kind's stem with a number and
    // ".jpg", the archive, the gallery page under its usual name and the static gallery's
    // three files.
    bool isOutputName(const QString &fileName) const;
    // The same names with the target folder, for the reading that leaves them out.
    OwnOutputs ownOutputs() const;

    // "Große Bilder, Breite (GROSS_BREITE)": how messages name a field.
    static QString fieldName(Kind kind, const QString &label, const QString &key);

private:
    // The parts of validate.
    Outcome<void> checkNumbers(Kind kind) const;
    Outcome<void> checkName(Kind kind) const;
    Outcome<void> checkClashes() const;
};
