/* A stand-in for the engine library with the same two exports: it answers
   canned replies chosen by the request's "analyse" (a null pointer, bad
   envelopes, bytes that are not UTF-8), keeps the last request text, and
   counts the calls and the releases, so that tests see every reply handed
   back once and nothing else handed back. Built once more without
   tessamuro_liberer (FACTICE_SANS_LIBERER), as an incomplete library.
   Calls may come from any thread, one lock guards everything; a test may
   hold calls back (factice_retenir) to see what happens while the engine
   works, and let them go (factice_relacher). */
#include "tessamuro_zezo.h"

#include <pthread.h>
#include <stdlib.h>
#include <string.h>

#define FACTICE_EXPORTE __attribute__((visibility("default")))

enum { maximum_en_cours = 64 };

static char* en_cours[maximum_en_cours];
static int appels = 0;
static int liberations = 0;
static int etrangeres = 0;
static pthread_mutex_t verrou = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t relache = PTHREAD_COND_INITIALIZER;
static int retenue = 0; /* calls wait while set */
static int retenus = 0; /* calls waiting now */
static char* derniere = NULL;

struct Canevas {
  const char* analyse;
  const char* reponse; /* NULL: the call answers a null pointer */
};

static const struct Canevas canevas[] = {
    {"nul", NULL},
    {"succes", "{\"ok\": true, \"resultat\": {\"total\": 3}}"},
    {"resultat_nombre", "{\"ok\": true, \"resultat\": 5}"},
    {"ok_texte", "{\"ok\": \"true\", \"resultat\": {}}"},
    {"ok_absent", "{\"resultat\": {\"total\": 3}}"},
    {"erreur_interne", "{\"ok\": false, \"erreur\": {\"code\": \"interne\", \"message\": \"le calcul a \xc3\xa9" "chou\xc3\xa9\"}}"},
    {"erreur_sans_message", "{\"ok\": false, \"erreur\": {\"code\": \"donnees_vides\"}}"},
    {"erreur_code_nombre", "{\"ok\": false, \"erreur\": {\"code\": 7, \"message\": \"sept\"}}"},
    {"erreur_sans_code", "{\"ok\": false, \"erreur\": {\"message\": 2.5}}"},
    {"erreur_texte", "{\"ok\": false, \"erreur\": \"interne\"}"},
    {"succes_et_erreur", "{\"ok\": true, \"resultat\": {\"a\": 1}, \"erreur\": {\"code\": \"interne\", \"message\": \"\"}}"},
    {"utf8_invalide", "{\"ok\": true, \"resultat\": {\"t\": \"\xff\"}}"},
    {"utf8_invalide_erreur", "{\"ok\": false, \"erreur\": {\"code\": \"interne\", \"message\": \"\xc3\"}}"},
    {"pas_json", "ceci n'est pas du JSON"},
    {"json_tronque", "{\"ok\": true, \"resultat\": {\"total\": "},
    {"tableau", "[{\"ok\": true, \"resultat\": {}}]"},
    {"vide", ""},
    {"acm",
     "{\"ok\": true, \"resultat\": {\"modalites\": [{\"question\": 1, \"modalite\": 0}, "
     "{\"question\": 0, \"modalite\": 1}, {\"question\": 1, \"modalite\": 1}]}}"},
    {"moyennes_ponderees", "{\"ok\": true, \"resultat\": {\"moyennes\": [2.5, null]}}"},
};

static const char* reponse_par_defaut = "{\"ok\": true, \"resultat\": {}}";

/* The value of "analyse" when the request starts with it, as the
   application's builders write it; "" otherwise. */
static void nom_analyse(const char* requete, char* nom, size_t taille) {
  static const char debut[] = "{\"analyse\":\"";
  nom[0] = '\0';
  if (requete == NULL || strncmp(requete, debut, sizeof debut - 1) != 0) return;
  const char* d = requete + sizeof debut - 1;
  const char* f = strchr(d, '"');
  if (f == NULL || (size_t)(f - d) >= taille) return;
  memcpy(nom, d, (size_t)(f - d));
  nom[f - d] = '\0';
}

static char* copie(const char* texte) {
  const size_t n = strlen(texte);
  char* c = malloc(n + 1);
  if (c != NULL) memcpy(c, texte, n + 1);
  return c;
}

static char* analyser(const char* requete);

TESSAMURO_EXPORTE char* tessamuro_analyser(const char* requete) {
  pthread_mutex_lock(&verrou);
  while (retenue) {
    ++retenus;
    pthread_cond_wait(&relache, &verrou);
    --retenus;
  }
  char* reponse = analyser(requete);
  pthread_mutex_unlock(&verrou);
  return reponse;
}

static char* analyser(const char* requete) {
  char nom[64];
  ++appels;
  free(derniere);
  derniere = copie(requete != NULL ? requete : "");
  nom_analyse(requete, nom, sizeof nom);
  const char* texte = reponse_par_defaut;
  for (size_t i = 0; i < sizeof canevas / sizeof canevas[0]; ++i)
    if (strcmp(nom, canevas[i].analyse) == 0) {
      texte = canevas[i].reponse;
      if (texte == NULL) return NULL;
      break;
    }
  char* reponse = copie(texte);
  for (int i = 0; i < maximum_en_cours; ++i)
    if (en_cours[i] == NULL) {
      en_cours[i] = reponse;
      return reponse;
    }
  abort(); /* more replies kept than a test ever holds: they are not released */
}

#ifndef FACTICE_SANS_LIBERER
TESSAMURO_EXPORTE void tessamuro_liberer(char* reponse) {
  if (reponse == NULL) return;
  pthread_mutex_lock(&verrou);
  int trouve = 0;
  for (int i = 0; i < maximum_en_cours && !trouve; ++i)
    if (en_cours[i] == reponse) {
      en_cours[i] = NULL;
      ++liberations;
      free(reponse);
      trouve = 1;
    }
  if (!trouve) ++etrangeres;
  pthread_mutex_unlock(&verrou);
}
#endif

static int lire(const int* compteur) {
  pthread_mutex_lock(&verrou);
  const int n = *compteur;
  pthread_mutex_unlock(&verrou);
  return n;
}

FACTICE_EXPORTE int factice_appels(void) { return lire(&appels); }
FACTICE_EXPORTE int factice_liberations(void) { return lire(&liberations); }
/* Calls wait from now until factice_relacher. */
FACTICE_EXPORTE void factice_retenir(void) {
  pthread_mutex_lock(&verrou);
  retenue = 1;
  pthread_mutex_unlock(&verrou);
}
FACTICE_EXPORTE void factice_relacher(void) {
  pthread_mutex_lock(&verrou);
  retenue = 0;
  pthread_cond_broadcast(&relache);
  pthread_mutex_unlock(&verrou);
}
FACTICE_EXPORTE int factice_retenus(void) { return lire(&retenus); }
/* Releases of a pointer that is not an outstanding reply: a double release or
   a foreign pointer. */
FACTICE_EXPORTE int factice_etrangeres(void) { return lire(&etrangeres); }
FACTICE_EXPORTE int factice_en_cours(void) {
  pthread_mutex_lock(&verrou);
  int n = 0;
  for (int i = 0; i < maximum_en_cours; ++i) n += en_cours[i] != NULL;
  pthread_mutex_unlock(&verrou);
  return n;
}
FACTICE_EXPORTE const char* factice_derniere_requete(void) { return derniere != NULL ? derniere : ""; }
