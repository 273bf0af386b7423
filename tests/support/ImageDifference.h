#pragma once

class QImage;

// Peak signal to noise ratio of two pictures of one size over their red, green and blue, in
// dB; infinity when they are equal. What the tests ask of a lossy decode or a resampler.
double psnr(const QImage &first, const QImage &second);
