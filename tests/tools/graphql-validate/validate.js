// Validates every GraphQL document the fake online store received during the test
// run against the store's published schema, and checks the idempotency directive:
// present on each mutation field whose description says the key is required, absent
// from fields that do not document idempotency.
//
// Usage: node validate.js <schema.json.gz> <folder of *.jsonl request logs>
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { buildClientSchema, parse, validate, visit, coerceInputValue, typeFromAST } = require('graphql');

const [schemaPath, logDir] = process.argv.slice(2);
const introspection = JSON.parse(zlib.gunzipSync(fs.readFileSync(schemaPath)).toString('utf8'));
const schema = buildClientSchema(introspection.data || introspection);
const mutationFields = schema.getMutationType().getFields();

function documentsIdempotency(field) {
  return /idempoten/i.test(field.description || '');
}
function requiresIdempotency(field) {
  return /idempotency key is required/i.test(field.description || '');
}

function idempotencyProblems(documentAst) {
  const problems = [];
  visit(documentAst, {
    OperationDefinition(op) {
      if (op.operation !== 'mutation') return;
      for (const selection of op.selectionSet.selections) {
        if (selection.kind !== 'Field') continue;
        const field = mutationFields[selection.name.value];
        if (!field) continue;
        const directive = (selection.directives || []).find((d) => d.name.value === 'idempotent');
        if (directive && !documentsIdempotency(field))
          problems.push(`${field.name} does not document idempotency but carries @idempotent`);
        if (!directive && requiresIdempotency(field))
          problems.push(`${field.name} requires @idempotent(key:) in this API version`);
        if (directive) {
          const key = (directive.arguments || []).find((a) => a.name.value === 'key');
          if (!key || key.value.kind !== 'StringValue' || !key.value.value.trim())
            problems.push(`${field.name}: @idempotent needs a non-empty key`);
        }
      }
    },
  });
  return problems;
}

// Variables are checked against their declared input types by coercion.
function variableProblems(documentAst, variables) {
  const problems = [];
  for (const def of documentAst.definitions) {
    if (def.kind !== 'OperationDefinition') continue;
    for (const v of def.variableDefinitions || []) {
      const type = typeFromAST(schema, v.type);
      const name = v.variable.name.value;
      const value = variables ? variables[name] : undefined;
      if (value === undefined) {
        if (type && type.toString().endsWith('!') && !v.defaultValue) problems.push(`variable $${name} is required`);
        continue;
      }
      try {
        coerceInputValue(value, type, (p, invalid, error) => {
          throw new Error(`variable $${name}${p.length ? '.' + p.join('.') : ''}: ${error.message}`);
        });
      } catch (e) {
        problems.push(e.message);
      }
    }
  }
  return problems;
}

const files = fs.existsSync(logDir) ? fs.readdirSync(logDir).filter((f) => f.endsWith('.jsonl')) : [];
const seen = new Map();
for (const file of files) {
  for (const line of fs.readFileSync(path.join(logDir, file), 'utf8').split('\n')) {
    if (!line.trim()) continue;
    const body = JSON.parse(line);
    const key = body.query + '\u0000' + JSON.stringify(body.variables || {});
    if (!seen.has(key)) seen.set(key, body);
  }
}

let failures = 0;
const operations = new Set();
for (const body of seen.values()) {
  let ast;
  let problems = [];
  try {
    ast = parse(body.query);
    problems = validate(schema, ast).map((e) => e.message);
    if (!problems.length) problems = problems.concat(idempotencyProblems(ast), variableProblems(ast, body.variables));
  } catch (e) {
    problems = [e.message];
  }
  const op = ast && ast.definitions[0] && ast.definitions[0].name ? ast.definitions[0].name.value : '(unnamed)';
  operations.add(op);
  if (problems.length) {
    failures++;
    console.log(`FAIL ${op}:\n  ${problems.join('\n  ')}\n  document: ${body.query.replace(/\s+/g, ' ').slice(0, 400)}`);
  }
}
console.log(`${seen.size} distinct documents with variables, ${operations.size} operations: ${[...operations].sort().join(', ')}`);
console.log(`${seen.size - failures} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
