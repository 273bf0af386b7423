/*
 * Checks how CKonvertSettings gets and keeps its values: Load from a profile, Save back into it,
 * and Set followed by Validate for one key and its text. The ini paths lie in a temporary
 * directory owned by the test object, under a different name per test, so the tests depend on no
 * order. The last test runs on a table in which an empty message means acceptance and other text
 * must come back word for word.
 */
#include "TestFiles.h"
#include "files/CProfile.h"
#include "convert/CKonvertSettings.h"

#include <QTemporaryDir>
#include <QTest>

// The settings of the run: read with defaults, set by key, checked as the dialog checks.
class TestKonvertSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyFileGivesTheDefaults();
    void savesAndLoadsEveryKey();
    void setAndValidate_data();
    void setAndValidate();

private:
    QTemporaryDir m_dir;
};

void TestKonvertSettings::emptyFileGivesTheDefaults()
{
    // Nothing writes none.ini, so Load meets a missing file and what follows are its fallbacks.
    const CKonvertSettings s = CKonvertSettings::Load(CProfile(m_dir.filePath("none.ini")));
    QVERIFY(s.m_bOrg && s.m_bGross && s.m_bMittel && s.m_bKlein && s.m_bQuad && s.m_bZip);
    QCOMPARE(QStringList({s.m_strOrgName, s.m_strGrossName, s.m_strMittelName, s.m_strKleinName,
                          s.m_strQuadName, s.m_strZipName}),
             QStringList({"orgpic", "big", "pic", "tn", "quad", "fotos.zip"}));
    // Values pair up by position: 3000 x 1500, quality 50 and 60 percent belong to Gross, the only
    // size with a percentage.
    QCOMPARE(QList<quint32>({s.m_nGrossWidth, s.m_nGrossHeight, s.m_nGrossQuality,
                             s.m_nGrossPercent, s.m_nMittelWidth, s.m_nMittelHeight,
                             s.m_nMittelQuality, s.m_nKleinWidth, s.m_nKleinHeight,
                             s.m_nKleinQuality, s.m_nQuadWidth, s.m_nQuadHeight, s.m_nQuadQuality}),
             QList<quint32>({3000, 1500, 50, 60, 1500, 480, 90, 160, 90, 80, 100, 100, 85}));
    QCOMPARE(s.m_strZipProgram, "/usr/bin/7z");
    QCOMPARE(s.m_strTargetDir, QString());
}

void TestKonvertSettings::savesAndLoadsEveryKey()
{
    const QString path = m_dir.filePath("saved.ini");
    TestFiles::write(path, "[KONVERTDLG]\r\nCHECK_GROSS=5\r\nKLEIN_QUALITAET=150\r\n");
    CProfile profile(path);
    CKonvertSettings s = CKonvertSettings::Load(profile);
    QVERIFY(!s.m_bGross); // a stored 5 shows unticked
    QCOMPARE(s.m_nKleinQuality, 150u); // loading checks nothing
    s.m_strTargetDir = "/srv/web";
    // The blank and the percent sign must survive the way through the profile unchanged.
    s.m_strQuadName = "q 50%";
    s.Save(profile);
    // The fallback -1 tells a key that is missing from a stored 0: Save has to replace the 5 with
    // 0.
    QCOMPARE(profile.GetProfileInt("KONVERTDLG", "CHECK_GROSS", -1), 0);
    const CKonvertSettings again = CKonvertSettings::Load(profile);
    QCOMPARE(again.m_strTargetDir, "/srv/web");
    QCOMPARE(again.m_strQuadName, "q 50%");
    QCOMPARE(again.m_nKleinQuality, 150u);
    // Matches the members compared in the defaults test: 6 switches, 6 names, 13 numbers, zip
    // program and target folder.
    QCOMPARE(CKonvertSettings::Keys().size(), 27);
}

void TestKonvertSettings::setAndValidate_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // empty: accepted
    const QString range = "Geben Sie eine ganze Zahl zwischen 0 und 100 ein.";
    const QString number = "Geben Sie eine positive ganze Zahl ein.";
    QTest::newRow("percent 50") << "GROSS_PROZENT"
                                << "50"
                                << "";
    QTest::newRow("percent 101") << "GROSS_PROZENT"
                                 << "101" << range;
    QTest::newRow("quad quality 101") << "QUAD_QUALITAET"
                                      << "101" << range;
    // Keys are found in lower case too, and 100 itself is still in range.
    QTest::newRow("mittel quality 100") << "mittel_qualitaet"
                                        << "100"
                                        << "";
    QTest::newRow("klein quality 101") << "KLEIN_QUALITAET"
                                       << "101" << range;
    // Gross quality has no upper limit of 100, unlike the other three.
    QTest::newRow("gross quality 150") << "GROSS_QUALITAET"
                                       << "150"
                                       << "";
    QTest::newRow("trailing text") << "KLEIN_BREITE"
                                   << " 12 px"
                                   << "";
    QTest::newRow("empty") << "KLEIN_BREITE"
                           << "" << number;
    QTest::newRow("minus") << "KLEIN_BREITE"
                           << "-5" << number;
    QTest::newRow("letters") << "CHECK_ZIP"
                             << "nein" << number;
    QTest::newRow("unknown key") << "KLEIN_TIEFE"
                                 << "5"
                                 << "Unbekannter Schlüssel \"KLEIN_TIEFE\" im Abschnitt "
                                    "\"KONVERTDLG\".";
    QTest::newRow("name with percent") << "ORG_NAME"
                                       << "50%"
                                       << "";
    QTest::newRow("name with slash")
            << "MITTEL_NAME"
            << "a/b"
            << "Der Name \"a/b\" ist kein Dateiname im Zielverzeichnis: er darf weder \"/\" "
               "enthalten noch \"..\" sein.";
}

void TestKonvertSettings::setAndValidate()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, message);
    // Accepted rows change one key only, so the values of a fresh object must pass Validate as
    // well.
    CKonvertSettings settings;
    QString got;
    // Validate runs only after Set has accepted the key and text; a refusal by either leaves its
    // message in got, and success must leave it empty.
    const bool ok = settings.Set(key, value, &got) && settings.Validate(&got);
    QCOMPARE(ok, message.isEmpty());
    QCOMPARE(got, message);
    // " 12 px" is the one accepted width, read as 12; another accepted KLEIN_BREITE row would need
    // its own expected number.
    if (key == "KLEIN_BREITE" && ok)
        QCOMPARE(settings.m_nKleinWidth, 12u);
}

QTEST_GUILESS_MAIN(TestKonvertSettings)
#include "tst_konvertsettings.moc"
