#!/usr/bin/env bash
# Validates the collected online-store documents against the published schema.
# Usage: run.sh <reference folder> <work folder> <folder of collected documents>
# Exits 77 (skipped) when the schema is not beside the checkout.
set -euo pipefail
reference=$1
work=$2
documents=$3
schema="$reference/admin_2026-04.json.gz"
if [[ ! -f "$schema" ]]; then
  echo "skipped: the online store's schema is not at $schema (the reference folder beside the checkout)"
  exit 77
fi
tool="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$work"
# npm ci only when the installed package does not match the lockfile.
if ! cmp -s "$tool/package-lock.json" "$work/package-lock.json" || [[ ! -d "$work/node_modules/graphql" ]]; then
  cp "$tool/package.json" "$tool/package-lock.json" "$work/"
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
NODE_PATH="$work/node_modules" node "$tool/validate.js" "$schema" "$documents"
