# Included by the configure cases after project(factorial) (CMAKE_PROJECT_factorial_INCLUDE): once
# the directory is done, reports the parts of factorial's link for each configuration, for PARTS.
function(_configure_case_report_parts)
  factorial_configurations(configs)
  foreach(entry IN LISTS configs)
    string(REGEX REPLACE "^-$" "" config "${entry}")
    string(TOUPPER "${config}" cfg)
    string(MAKE_C_IDENTIFIER "${cfg}" id)
    get_property(parts TARGET factorial PROPERTY FACTORIAL_LINK_PARTS_${id})
    string(JOIN " " parts ${parts})
    message(STATUS "configure case: parts (${config}): ${parts}")
  endforeach()
endfunction()
cmake_language(DEFER CALL _configure_case_report_parts)
