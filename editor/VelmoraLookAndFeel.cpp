#include "VelmoraLookAndFeel.h"

VelmoraLookAndFeel::VelmoraLookAndFeel() = default;
VelmoraLookAndFeel::~VelmoraLookAndFeel() = default;
VelmoraLookAndFeel2::VelmoraLookAndFeel2() = default;
VelmoraLookAndFeel2::~VelmoraLookAndFeel2() = default;
VelmoraLookAndFeel3::VelmoraLookAndFeel3() = default;
VelmoraLookAndFeel3::~VelmoraLookAndFeel3() = default;
VelmoraLookAndFeel4::VelmoraLookAndFeel4() = default;
VelmoraLookAndFeel4::~VelmoraLookAndFeel4() = default;
