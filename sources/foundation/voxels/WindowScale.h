#pragma once

// The display window as readers hand it over: a bound mapped to
// ln(x (1 - e^-4) + e^-4), x = bound / full scale, so the range runs from -4 to 0.
float WindowScale(int value, int fullScale);
