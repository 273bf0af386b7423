<?php
/* Renders a folder of Pixwand's outputs as the same gallery that `pixwand html` writes, from the
   variables of the page Pixwand writes (m_index.php): $ueberschrift, $directory, $zip_datei,
   $titel_datei and $anzahl_fotos. Everything printed is escaped; the stylesheet and the script
   are the static gallery's, from this folder of the document root. */

const PIXWAND_EAGER_CELLS = 24;
const PIXWAND_CAPTION_LIMIT = 1048576;

function pixwand_escape($text)
{
    return htmlspecialchars($text, ENT_QUOTES | ENT_SUBSTITUTE | ENT_HTML5, 'UTF-8');
}

/* The page is written in Windows-1252 with HTML character references for what that code page
   cannot hold; a text in UTF-8 (an edited page, a caption file) is taken as it is. */
function pixwand_text($text)
{
    $text = (string) $text;
    if (preg_match('//u', $text) !== 1) {
        $converted = @iconv('Windows-1252', 'UTF-8//IGNORE', $text);
        $text = $converted === false ? '' : $converted;
    }
    return preg_replace_callback('/&#(?:[0-9]{1,7}|[xX][0-9a-fA-F]{1,6});/', function ($match) {
        return html_entity_decode($match[0], ENT_QUOTES | ENT_HTML5, 'UTF-8');
    }, $text);
}

/* The photo folder on disk and as the start of its addresses: relative to the page, or, when
   it begins with "/", to the document root, as a browser reads the same address. */
function pixwand_folder($directory)
{
    $directory = str_replace('\\', '/', (string) $directory);
    if ($directory === '') {
        $directory = './';
    }
    if (substr($directory, -1) !== '/') {
        $directory .= '/';
    }
    $base = ($directory[0] === '/' ? rtrim($_SERVER['DOCUMENT_ROOT'], '/')
                                     : dirname($_SERVER['SCRIPT_FILENAME']) . '/') . $directory;
    $url = implode('/', array_map('rawurlencode', explode('/', $directory)));
    return [$base, $url];
}

/* A file of the folder, only when it is a plain file and no link planted there. */
function pixwand_plain_file($path)
{
    return is_file($path) && !is_link($path);
}

function pixwand_size($path)
{
    if (!pixwand_plain_file($path)) {
        return null;
    }
    $size = @getimagesize($path);
    return $size === false ? null : [$size[0], $size[1]];
}

/* Which stems name the grid, the medium and the big pictures: Pixwand's default names where
   their number 0 exists, else the stems of the numbered JPEGs present, ranked by width. */
function pixwand_stems($base)
{
    $defaults = ['grid' => ['quad', 'tn'], 'medium' => ['pic'], 'big' => ['big']];
    $stems = [];
    foreach ($defaults as $role => $names) {
        foreach ($names as $name) {
            if (pixwand_plain_file($base . $name . '0.jpg')) {
                $stems[$role] = $name;
                break;
            }
        }
    }
    if (isset($stems['grid'])) {
        return $stems;
    }
    $widths = [];
    foreach (glob($base . '*0.jpg') ?: [] as $path) {
        $name = basename($path);
        if (preg_match('/^(.*[^0-9])0\.jpg$/', $name, $match) === 1 && ($size = pixwand_size($path))) {
            $widths[$match[1]] = $size[0];
        }
    }
    if (!$widths) {
        return [];
    }
    asort($widths);
    $ranked = array_keys($widths);
    $stems = ['grid' => $ranked[0], 'big' => end($ranked)];
    if (count($ranked) > 2) {
        $stems['medium'] = $ranked[count($ranked) - 2];
    }
    return $stems;
}

function pixwand_captions($base, $file)
{
    $file = basename(str_replace('\\', '/', (string) $file));
    $path = $base . $file;
    if ($file === '' || !pixwand_plain_file($path) || filesize($path) > PIXWAND_CAPTION_LIMIT) {
        return [];
    }
    $text = @file_get_contents($path, false, null, 0, PIXWAND_CAPTION_LIMIT);
    return $text === false ? [] : preg_split('/\r\n|\r|\n/', pixwand_text($text));
}

function pixwand_size_text($bytes)
{
    if ($bytes < 1024 * 1024) {
        return max(1, (int) round($bytes / 1024)) . ' KB';
    }
    return number_format($bytes / (1024 * 1024), 1, ',', '.') . ' MB';
}

function pixwand_cell($number, $base, $url, $stems, $caption)
{
    $square = pixwand_size($base . $stems['grid'] . $number . '.jpg');
    if ($square === null) {
        return null;
    }
    // One candidate per width; the big output wins when the medium is as wide.
    $candidates = [];
    foreach (['medium', 'big'] as $role) {
        $name = isset($stems[$role]) ? $stems[$role] . $number . '.jpg' : null;
        if ($name !== null && ($size = pixwand_size($base . $name))) {
            $candidates[$size[0]] = [$url . rawurlencode($name), $size];
        }
    }
    ksort($candidates);
    $largest = $candidates ? end($candidates) : null;
    $srcset = implode(', ', array_map(function ($entry) {
        return $entry[0] . ' ' . $entry[1][0] . 'w';
    }, $candidates));
    $href = $largest === null ? $url . rawurlencode($stems['grid'] . $number . '.jpg') : $largest[0];
    $size = $largest === null ? $square : $largest[1];
    $alt = $caption !== '' ? $caption : 'Bild ' . $number;
    return '<li class="pw-cell" id="' . $number . '"><a class="pw-link" href="' . pixwand_escape($href)
        . '" data-number="' . $number . '" data-srcset="' . pixwand_escape($srcset)
        . '" data-width="' . $size[0] . '" data-height="' . $size[1] . '"'
        . ($caption !== '' ? ' data-caption="' . pixwand_escape($caption) . '"' : '')
        . '><img src="' . pixwand_escape($url . rawurlencode($stems['grid'] . $number . '.jpg'))
        . '" width="' . $square[0] . '" height="' . $square[1] . '" alt="' . pixwand_escape($alt)
        . '" loading="' . ($number < PIXWAND_EAGER_CELLS ? 'eager' : 'lazy') . '" decoding="async"></a></li>';
}

function pixwand_gallery()
{
    $heading = pixwand_text(isset($GLOBALS['ueberschrift']) ? $GLOBALS['ueberschrift'] : '');
    if (trim($heading) === '') {
        $heading = 'Bilder';
    }
    list($base, $url) = pixwand_folder(isset($GLOBALS['directory']) ? $GLOBALS['directory'] : './');
    $zip = basename(str_replace('\\', '/', pixwand_text(isset($GLOBALS['zip_datei']) ? $GLOBALS['zip_datei'] : '')));
    $captions = pixwand_captions($base, isset($GLOBALS['titel_datei']) ? $GLOBALS['titel_datei'] : '');
    $limit = isset($GLOBALS['anzahl_fotos']) ? (int) $GLOBALS['anzahl_fotos'] : 0;
    $stems = pixwand_stems($base);

    header('Content-Type: text/html; charset=utf-8');
    echo "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n",
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n",
        "<meta name=\"generator\" content=\"Pixwand\">\n",
        '<title>', pixwand_escape($heading), "</title>\n",
        "<link rel=\"stylesheet\" href=\"/lib/gallery/pixwand-galerie.css\">\n",
        "<script src=\"/lib/gallery/pixwand-galerie.js\" defer></script>\n</head>\n<body>\n";
    if (function_exists('pixwand_site_menu')) {
        pixwand_site_menu();
    }
    echo "<main class=\"pw-gallery\">\n<h1 class=\"pw-heading\">", pixwand_escape($heading), "</h1>\n";
    if ($zip !== '' && pixwand_plain_file($base . $zip)) {
        echo '<p class="pw-download"><a href="', pixwand_escape($url . rawurlencode($zip)),
            '" download>Alle Bilder als ZIP-Archiv (', pixwand_size_text(filesize($base . $zip)), ")</a></p>\n";
    }
    echo "<ul class=\"pw-grid\">\n";
    for ($number = 0; $stems && ($limit <= 0 || $number < $limit); ++$number) {
        $caption = isset($captions[$number]) ? trim($captions[$number]) : '';
        $cell = pixwand_cell($number, $base, $url, $stems, $caption);
        if ($cell === null) {
            break;
        }
        echo $cell, "\n";
    }
    echo "</ul>\n</main>\n</body>\n</html>\n";
}

pixwand_gallery();
