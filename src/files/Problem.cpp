/*
 * Pairs the German wording of an errno value with the number itself, so that callers can show one
 * and branch on the other.
 */
#include "Problem.h"

#include "files/ErrorText.h"

Problem Problem::fromErrno(int error, QString path)
{
    return Problem {errorText(error), std::move(path), error};
}
