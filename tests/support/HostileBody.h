// A random message body for the dispatcher's hostile runs.
#pragma once

#include <stddef.h>

#include <random>
#include <string>

// At least minBody bytes (and up to 47 more) of noise, with small values in some of the first
// four words so that chairs and counts are sometimes valid and the handlers go deeper.
inline std::string RandomHostileBody(std::mt19937& rng, size_t minBody)
{
    std::string body(minBody + rng() % 48, '\0');
    for (char& b : body)
        b = (char)(rng() & 0xFF);
    for (size_t k = 0; k + 4 <= body.size() && k < 16; k += 4)
        if (rng() & 1)
            body[k] = (char)(rng() % 5), body[k + 1] = body[k + 2] = body[k + 3] = 0;
    return body;
}
