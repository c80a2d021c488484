"""Judges JSON texts by tandor_eeb_cli's JSON Schema: the schema's path, then a file of texts, one a line.
Prints each text that fails with the reason and ends with 1 when any did."""
import json
import sys

import jsonschema

with open(sys.argv[1], encoding="utf-8") as f:
    schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)
failed = False
with open(sys.argv[2], encoding="utf-8") as f:
    for number, line in enumerate(f, 1):
        for error in validator.iter_errors(json.loads(line)):
            failed = True
            print(f"text {number}: {'/'.join(map(str, error.absolute_path))}: {error.message}")
sys.exit(1 if failed else 0)
