// The one source of a link check whose judge comes compiled, in its library (Checks.cmake).
