# 'run' starts the program at the terminal the way a user would meet it, with
# the stand-in pause first on PATH where the host has no pause of its own.
if(TARGET pause)
    set(run_path "path_list_prepend:$<TARGET_FILE_DIR:pause>")
    add_custom_target(
        run
        COMMAND "${CMAKE_COMMAND}" -E env --modify "PATH=${run_path}" -- "$<TARGET_FILE:parite>"
        DEPENDS parite pause
        USES_TERMINAL
        VERBATIM
    )
else()
    add_custom_target(run COMMAND "$<TARGET_FILE:parite>" DEPENDS parite USES_TERMINAL VERBATIM)
endif()
