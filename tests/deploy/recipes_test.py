#!/usr/bin/env python3
"""The cluster recipes in deploy/: the Kubernetes manifests hold together
as Kubernetes reads them, the recipes' defaults stay within what the
engines accept, and the README leads to files that exist."""
import os
import re
import subprocess
import sys
import unittest

import yaml

ROOT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
DEPLOY = os.path.join(ROOT, "deploy")
SLURM = os.path.join(DEPLOY, "slurm", "harlune-make.sbatch")
PARALLEL = os.path.join(DEPLOY, "parallel", "harlune-make.sh")
KUBERNETES = os.path.join(DEPLOY, "kubernetes")
# Slurm's default MaxArraySize is 1001: task ids up to 1000.
MOST_SLURM_TASKS = 1000


def manifest(name):
    with open(os.path.join(KUBERNETES, name)) as f:
        documents = [d for d in yaml.safe_load_all(f) if d is not None]
    assert len(documents) == 1, name
    return documents[0]


def default_of(path, variable):
    with open(path) as f:
        found = re.search(r"\$\{%s:-([^}]*)\}" % variable, f.read())
    assert found, "%s gives %s no default" % (path, variable)
    return found.group(1)


class KubernetesTest(unittest.TestCase):
    def setUp(self):
        self.run = manifest("harlune-run.yaml")
        self.jobs = {name: manifest("harlune-%s.yaml" % name) for name in ("plan", "make", "check")}

    # "spec" is the Kubernetes API's own name for an object's desired state.
    def pod(self, job):
        return job["spec"]["template"]["spec"]

    def containers(self, job):
        return self.pod(job)["containers"]

    def test_every_job_takes_the_run_settings_and_the_data_volume(self):
        self.assertEqual((self.run["kind"], self.run["metadata"]["name"]), ("ConfigMap", "harlune-run"))
        for name, job in self.jobs.items():
            with self.subTest(job=name):
                self.assertEqual((job["apiVersion"], job["kind"]), ("batch/v1", "Job"))
                pod = self.pod(job)
                self.assertIn(pod["restartPolicy"], ("Never", "OnFailure"))
                claims = {v["name"]: v["persistentVolumeClaim"]["claimName"] for v in pod["volumes"]}
                for container in pod["containers"]:
                    self.assertIn({"configMapRef": {"name": "harlune-run"}}, container["envFrom"])
                    for mount in container["volumeMounts"]:
                        self.assertEqual(claims[mount["name"]], "harlune-data")
                        self.assertTrue(self.run["data"]["HARLUNE_OUT"].startswith(mount["mountPath"] + "/"))

    def test_the_indexed_job_has_one_pod_per_shard(self):
        indexed = self.jobs["make"]["spec"]
        self.assertEqual(indexed["completionMode"], "Indexed")
        self.assertEqual(indexed["completions"], int(self.run["data"]["HARLUNE_SHARDS"]))
        self.assertLessEqual(indexed["parallelism"], indexed["completions"])
        command = " ".join(self.containers(self.jobs["make"])[0]["command"])
        self.assertIn('--shard "$JOB_COMPLETION_INDEX/$HARLUNE_SHARDS"', command)

    def test_the_settings_are_strings_as_a_config_map_wants(self):
        for key, value in self.run["data"].items():
            self.assertIsInstance(value, str, key)

    def test_workers_follow_the_cpus_the_pod_is_given(self):
        for name in ("make", "check"):
            container = self.containers(self.jobs[name])[0]
            cpus = {e["name"]: e for e in container.get("env", [])}["HARLUNE_CPUS"]
            self.assertEqual(cpus["valueFrom"]["resourceFieldRef"]["resource"], "limits.cpu", name)
            self.assertIn('-j "$HARLUNE_CPUS"', " ".join(container["command"]), name)


class ShellRecipeTest(unittest.TestCase):
    def test_scripts_parse(self):
        for path in (SLURM, PARALLEL):
            result = subprocess.run(["bash", "-n", path], capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stderr)

    def test_default_shard_counts_are_ones_the_engines_take(self):
        self.assertLessEqual(int(default_of(SLURM, "HARLUNE_SHARDS")), MOST_SLURM_TASKS)
        self.assertEqual(default_of(SLURM, "HARLUNE_SHARDS"), manifest("harlune-run.yaml")["data"]["HARLUNE_SHARDS"])
        self.assertEqual(default_of(PARALLEL, "HARLUNE_SHARDS"), default_of(SLURM, "HARLUNE_SHARDS"))

    def test_missing_settings_are_refused_by_name_before_any_job(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith("HARLUNE_")}
        for path, variable, extra in ((SLURM, "HARLUNE_OUT", {}), (PARALLEL, "HARLUNE_SOURCES", {}),
                                      (PARALLEL, "HARLUNE_OUT", {"HARLUNE_SOURCES": "x.tif"})):
            with self.subTest(recipe=os.path.basename(path), variable=variable):
                result = subprocess.run(["bash", path], capture_output=True, text=True, env={**env, **extra},
                                        stdin=subprocess.DEVNULL)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(variable, result.stderr)


class ReadmeTest(unittest.TestCase):
    def test_links_into_deploy_lead_to_files(self):
        for document in ("README.md", os.path.join("docs", "reference.md")):
            with open(os.path.join(ROOT, document)) as f:
                text = f.read()
            links = re.findall(r"\]\(((?:\.\./)?deploy/[^)#]*)\)", text)
            self.assertTrue(links, "%s links to no recipe" % document)
            for link in links:
                self.assertTrue(os.path.exists(os.path.join(ROOT, os.path.dirname(document), link)), link)


if __name__ == "__main__":
    unittest.main()
