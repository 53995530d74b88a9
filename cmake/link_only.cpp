// The one source of a link check that takes the judge already compiled, from its library
// (Checks.cmake): try_compile builds a program from sources, and this one adds nothing to it.
