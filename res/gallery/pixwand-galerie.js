// Pixwand gallery: a placeholder until the full script. Without it the grid's links open
// the big pictures, which is all this version does.
'use strict';
