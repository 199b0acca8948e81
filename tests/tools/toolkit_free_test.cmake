# The probe that answers the round trip binds none of the toolkit's
# libraries: a core change that makes the reader or the writer call into the
# toolkit shows here, long before it shows as time.
find_program(OBJDUMP objdump REQUIRED)
execute_process(COMMAND ${OBJDUMP} -p ${PROBE} OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump -p ${PROBE}: exit ${rc}")
endif()
string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
foreach(entry ${needed})
  if(entry MATCHES "libQt|libGL|libX11|libxcb")
    message(SEND_ERROR "quillet-probe needs the toolkit: ${entry}")
  endif()
endforeach()
if(NOT needed)
  message(FATAL_ERROR "objdump -p ${PROBE} listed no libraries")
endif()
