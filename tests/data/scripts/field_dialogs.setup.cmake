# The same page as the rule and spacer script's.
file(COPY ${dir}/element_dialogs.files/fields.htm DESTINATION ${run_dir})
