#include <ptlib/object.h>

// Defines PObject's destructor out of line with an empty, defaulted body.
PObject::~PObject() = default;
