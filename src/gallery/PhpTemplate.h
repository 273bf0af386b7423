#pragma once

// The gallery page that the web site expects in every picture folder. The first "%s" takes
// the heading, the second the archive's file name, "%d" the number of pictures; there is no
// other '%'. Every line ends with CR LF, the last one too, exactly as the site's pages do.
inline constexpr char16_t kPhpTemplate[]
        = u"<?php\r\n"
          u"/* ----------------------- Fotos ----------------*/\r\n"
          u"include(\"$_SERVER[DOCUMENT_ROOT]/stats/counter.php\");\r\n"
          u"\r\n"
          u"/* Diese Dateien in das Foto-Verzeichnis kopieren und diese  Zeilen ändern */\r\n"
          u"$ueberschrift = \"%s\";\t\t\t/* Überschrift über die quadratischen Fotos */\r\n"
          u"$directory = \"./\";\t\t\t/* Verzeichnis der Fotos */\r\n"
          u"$zip_datei = \"%s\";\t\t/* steht im $directory - Verzeichnis,  wenn leer, so ohne "
          u"ZIP-Datei */\r\n"
          u"$titel_datei = \"\";\t\t\t/* steht im $directory - Verzeichnis, Bilduntertitel, wenn "
          u"leer, so ohne Bilduntertitel */\r\n"
          u"$anzahl_fotos = %d;\t\t/* Anzahl der Fotos */\r\n"
          u"\r\n"
          u"include \"../site_menu_inc.php\";\r\n"
          u"$bResponsive=false;\t\t/* wenn false, so Menü wird beim Fenstervergrößern nicht "
          u"eingeblendet, Standard ist true */\r\n"
          u"include_once \"$_SERVER[DOCUMENT_ROOT]/lib/gallery/gallery_inc.php\";\r\n"
          u"?>\r\n"
          u"\r\n";
