<?php
/* The site's menu, included by the page before the gallery. It only defines how to print the
   menu, as the gallery prints the whole document and puts the menu at the top of its body;
   printing here would come before the document type. */
if (!function_exists('pixwand_site_menu')) {
    function pixwand_site_menu()
    {
        echo '<nav class="pw-menu"><a href="/">Startseite</a></nav>', "\n";
    }
}
