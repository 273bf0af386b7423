<?php
/* The page Pixwand writes includes the site's visitor counter first. Pixwand's small document
   root counts nothing: it prints nothing and writes nothing, so a gallery works without one. */
