#include "reader.hpp"

#include "failure.hpp"

std::vector<Complex> coefficients(std::string_view) { throw Failure(std::string(unreadableMessage)); }
