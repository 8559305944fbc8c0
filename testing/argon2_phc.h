// argon2id_phc: an Argon2id hash of a PIN in PHC form, made now with a random salt and the
// smallest costs (m=64 KiB, t=1, p=1) so tests that check PINs stay quick.
#pragma once

#include <string>
#include <string_view>

namespace velto::testing {

std::string argon2id_phc(std::string_view pin);

}  // namespace velto::testing
