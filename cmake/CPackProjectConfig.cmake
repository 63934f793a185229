# Read by cpack before it makes the packages. Each package's description carries its own
# summary line; without this, cpack would put the project's summary in front of it.
unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
