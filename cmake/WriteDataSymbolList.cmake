# Writes the linker's dynamic list for a shared library: the data objects defined by its
# object files, except vtables and type information. Run as a script just before the link:
#
#   cmake -DNM=<nm> -DOUTPUT=<list file> -DOBJECTS=<object;...> -P WriteDataSymbolList.cmake
#
# Symbols named in the list stay preemptible at load time; every other symbol of the library
# binds to the library's own definition when it is linked. Variables and constants have to
# stay preemptible: a program that refers to one directly gets a copy of it placed in the
# program, and the library must use that same copy, not an image of its own. Vtables and type
# information may be copied into a program too, but two copies behave alike (the run time
# compares types by name), so the library binds them to itself and the dynamic linker does
# not have to look them up when the library is loaded.

if(NOT NM OR NOT OUTPUT OR NOT OBJECTS)
  message(FATAL_ERROR "WriteDataSymbolList.cmake needs NM, OUTPUT and OBJECTS")
endif()

execute_process(COMMAND ${NM} -g --defined-only ${OBJECTS}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed: ${problem}")
endif()

# Lines read "<value> <type> <name>". Object types: B bss, D data, G/S small data, R read-only,
# V weak object, u unique (inline variables and the statics of inline functions), C common.
# Mangled names beginning _ZTV, _ZTI, _ZTS, _ZTT and _ZTC are vtables, type information, type
# names, VTTs and construction vtables.
string(REGEX MATCHALL "[0-9a-fA-F]+ [BDGRSVuC] [^\n]+" entries "${listing}")
set(names)
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^[0-9a-fA-F]+ . " "" name "${entry}")
  if(NOT name MATCHES "^_ZT[VISTC]")
    list(APPEND names "${name}")
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)

# The linker rejects an empty list; a name no object defines keeps it well-formed.
if(NOT names)
  set(names "kestro.no-data")
endif()
set(text "{\n")
foreach(name IN LISTS names)
  string(APPEND text "  \"${name}\";\n")
endforeach()
string(APPEND text "};\n")

# Rewritten only when it changed, so an unchanged list does not look newer than the library.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
